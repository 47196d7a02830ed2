// The web program's store: the file store in /data/, which lives in the browser's IndexedDB. Every save is
// written back there (pre.js's Module.saveData, which runs one write at a time and one more after it when
// saves came meanwhile).
#pragma once
#include <string>

#include "engine/store/FileStore.h"

namespace programs {

class WebStore : public engine::FileStore {
  public:
    using FileStore::FileStore;
    bool flush() override;
};

}  // namespace programs
