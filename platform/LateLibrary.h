// Shared libraries opened at their first use instead of at process start (the game's first frame needs
// none of them): a table of function pointers, bound by name from a library opened by its soname.
//
// A table lists its functions once as an X-macro and lets STITCHLOFT_LATE_TABLE make the pointers (each of
// the function's own type, from its header) and their binding:
//
//     #define ZIP_FUNCTIONS(X) X(zip_open) X(zip_discard)
//     struct Zip { STITCHLOFT_LATE_TABLE(ZIP_FUNCTIONS) };
//     std::string why;
//     if (const Zip* z = platform::lateLibrary<Zip>("libzip.so.4", "libzip", why)) z->zip_open(...);
//
// A library that is opened stays loaded until the process ends.
#pragma once
#include <dlfcn.h>

#include <string>

namespace platform {

// Looks functions up by name in an open library; remembers the first one that is missing.
class LateBinder {
  public:
    LateBinder(void* handle, const char* what) : handle_(handle), what_(what) {}
    template <class Fn>
    void operator()(Fn*& fn, const char* name) {
        fn = reinterpret_cast<Fn*>(dlsym(handle_, name));
        if (!fn && error_.empty()) error_ = std::string(what_) + " has no " + name;
    }
    const std::string& error() const { return error_; }

  private:
    void* handle_;
    const char* what_;
    std::string error_;
};

// A table loaded from a library, or why it could not be.
template <class Table>
struct LateLoad {
    Table functions{};
    std::string error;  // empty when the library opened and has every function
    const Table* table() const { return error.empty() ? &functions : nullptr; }
};

// Opens `soname` and binds the table's functions. `what` names the library in the reason:
// "<what> cannot be loaded: <why>" or "<what> has no <function>". Each call opens the library anew (the
// system counts the openings); lateLibrary() is the once-per-process form.
template <class Table>
LateLoad<Table> loadLate(const char* soname, const char* what) {
    LateLoad<Table> out;
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* e = dlerror();
        out.error = std::string(what) + " cannot be loaded: " + (e ? e : "unknown error");
        return out;
    }
    LateBinder binder(lib, what);
    out.functions.bind(binder);
    out.error = binder.error();
    if (!out.error.empty()) {
        out.functions = Table{};
        dlclose(lib);
    }
    return out;
}

// The table, loaded the first time it is asked for (safe from any thread); every later call gives the same
// answer without trying again. Null with the reason in `error` when the library or a function is missing.
template <class Table>
const Table* lateLibrary(const char* soname, const char* what, std::string& error) {
    static const LateLoad<Table> once = loadLate<Table>(soname, what);
    error = once.error;
    return once.table();
}

}  // namespace platform

// Members for a table listed as LIST(X): one pointer per function, typed from its declaration, and bind().
#define STITCHLOFT_LATE_POINTER(name) decltype(&::name) name = nullptr;
#define STITCHLOFT_LATE_BIND(name) binder(name, #name);
#define STITCHLOFT_LATE_TABLE(LIST)             \
    LIST(STITCHLOFT_LATE_POINTER)               \
    void bind(::platform::LateBinder& binder) { \
        LIST(STITCHLOFT_LATE_BIND)              \
    }
