/*
 * Writes the store file first, then starts the page's save; the result covers only the file.
 */
#include "programs/web/WebStore.h"

#include <emscripten.h>

namespace programs {

bool WebStore::flush() {
    const bool ok = FileStore::flush();
    EM_ASM({ Module.saveData(); });
    return ok;
}

}  // namespace programs
