#include "ModuleLoader.h"

#include <dlfcn.h>

#include <stdexcept>

namespace pedweb::hostapp {

void ModuleLoader::load() {
    if (handle_) return;
    // RTLD_LOCAL keeps the module's own symbols private; the platform it
    // shares with the host is one shared library, so both see the same
    // host application object.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        throw std::runtime_error("Não foi possível carregar o módulo '" + path_ +
                                 "': " + (why ? why : "erro desconhecido"));
    }
}

void ModuleLoader::unload() {
    if (!handle_) return;
    dlclose(handle_);
    handle_ = nullptr;
}

void ModuleLoader::call(const std::string& entry) {
    load();
    dlerror();
    void* sym = dlsym(handle_, entry.c_str());
    if (!sym) throw std::runtime_error("O módulo não tem a entrada '" + entry + "'.");
    using Entry = void (*)();
    reinterpret_cast<Entry>(sym)();
}

}  // namespace pedweb::hostapp
