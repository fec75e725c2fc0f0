#pragma once
// Loads the module library on demand and calls its entries by name.
#include <string>

namespace pedweb::hostapp {

class ModuleLoader {
public:
    explicit ModuleLoader(std::string path) : path_(std::move(path)) {}
    ~ModuleLoader() { unload(); }
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void load();    // throws std::runtime_error naming the library
    void unload();  // runs the module's shut-down
    // Calls an exported entry without arguments, loading first if needed.
    void call(const std::string& entry);

private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace pedweb::hostapp
