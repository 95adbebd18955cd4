/*
 * Opens a shared library, lets the caller's callback look up its functions, and turns either
 * failure into a message.
 */
#include "platform/loaded_library.h"

#include <dlfcn.h>

void* LibrarySymbols::find(const char* symbol) {
    void* address = dlsym(handle_, symbol);
    if (!address && !missing_) missing_ = symbol;
    return address;
}

std::string openLibrary(const std::string& name, const std::string& description,
                        const std::function<const char*(LibrarySymbols&)>& bind) {
    const std::string library = description + " (" + name + ")";
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return library + " is not installed";
    LibrarySymbols symbols(handle);
    if (const char* missing = bind(symbols)) {
        // An older library than the one built against: nothing of it is used.
        dlclose(handle);
        return library + " is too old (it has no " + missing + ")";
    }
    // The handle stays open: closing it could unmap the code the bound pointers lead to.
    return {};
}
