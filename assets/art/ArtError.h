// A fault in a table or a drawing, reported with the name of the picture it concerns.
#pragma once
#include <stdexcept>

namespace art {

struct ArtError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace art
