// LoadLibraryW / GetProcAddress / FreeLibrary over the modules softgdi has
// built in. A module is one handle per process with a load count, as on
// Windows: every successful load must be matched by a FreeLibrary, and the
// handle is counted as SG_KIND_MODULE while loaded.
#include "object.h"

#include <softgdi/api.h>
#include <softgdi/testing.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace sg {
namespace {

constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorProcNotFound = 127;

struct Export {
    const char *name;
    FARPROC proc;
};

// Function pointers are exported as FARPROC through void (*)(), the one
// function type every other converts to without a warning.
template <class F> FARPROC exported(F *f) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

struct BuiltinModule {
    const char *name; // upper case, with extension
    std::vector<Export> exports;
};

const std::vector<BuiltinModule> &builtinModules() {
    static const std::vector<BuiltinModule> modules = {
        {"MSIMG32.DLL", {{"AlphaBlend", exported(&AlphaBlend)}}},
    };
    return modules;
}

struct Module final : Object {
    static constexpr Kind kKind = Kind::Module;
    Module() : Object(Kind::Module) {}
    size_t index = 0;
    long loads = 0;
};

struct ModuleTable {
    std::mutex lock;
    std::vector<Module *> loaded = std::vector<Module *>(builtinModules().size(), nullptr);
    std::vector<bool> failing = std::vector<bool>(builtinModules().size(), false);
    std::vector<std::string> failingExports; // "" stands for every export
};

ModuleTable &modules() {
    static ModuleTable *t = new ModuleTable; // outlives static destructors
    return *t;
}

// The module's file name as LoadLibraryW sees it: the part after the last
// path separator, upper-cased (ASCII), ".DLL" added when there is no
// extension, a trailing '.' meaning "no extension".
std::string moduleKey(LPCWSTR name) {
    const WCHAR *base = name;
    for (const WCHAR *p = name; *p; ++p)
        if (*p == u'\\' || *p == u'/')
            base = p + 1;
    std::string key;
    bool dot = false;
    for (const WCHAR *p = base; *p; ++p) {
        WCHAR c = *p;
        if (c > 0x7F)
            return std::string(); // no built-in module has such a name
        if (c >= u'a' && c <= u'z')
            c = WCHAR(c - u'a' + u'A');
        dot = dot || c == u'.';
        key.push_back(char(c));
    }
    if (!key.empty() && key.back() == '.')
        key.pop_back();
    else if (!dot)
        key += ".DLL";
    return key;
}

long findModule(LPCWSTR name) {
    std::string key = moduleKey(name);
    const auto &all = builtinModules();
    for (size_t i = 0; i < all.size(); ++i)
        if (key == all[i].name)
            return long(i);
    return -1;
}

} // namespace
} // namespace sg

using namespace sg;

SG_API HMODULE WINAPI LoadLibraryW(LPCWSTR name) {
    if (!name) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    long index;
    try {
        index = findModule(name);
    } catch (...) {
        return nullptr;
    }
    ModuleTable &t = modules();
    std::lock_guard<std::mutex> guard(t.lock);
    if (index < 0 || t.failing[size_t(index)]) {
        SetLastError(kErrorModNotFound);
        return nullptr;
    }
    Module *m = t.loaded[size_t(index)];
    if (m) {
        ++m->loads;
        return static_cast<HMODULE>(m->handle.load());
    }
    m = new (std::nothrow) Module;
    if (!m)
        return nullptr;
    m->index = size_t(index);
    m->loads = 1;
    HANDLE h = registerObject(m);
    if (!h)
        return nullptr;
    t.loaded[size_t(index)] = m;
    return static_cast<HMODULE>(h);
}

SG_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    ModuleTable &t = modules();
    std::lock_guard<std::mutex> guard(t.lock);
    Ref<Module> m = lookupAs<Module>(module);
    if (!m) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // Names are case-sensitive; a value below 0x10000 is an ordinal, and the
    // built-in modules export by name only.
    if (!name || reinterpret_cast<uintptr_t>(name) <= 0xFFFF) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    for (const std::string &failing : t.failingExports)
        if (failing.empty() || failing == name) {
            SetLastError(kErrorProcNotFound);
            return nullptr;
        }
    for (const Export &e : builtinModules()[m->index].exports)
        if (std::strcmp(e.name, name) == 0)
            return e.proc;
    SetLastError(kErrorProcNotFound);
    return nullptr;
}

SG_API BOOL WINAPI FreeLibrary(HMODULE module) {
    ModuleTable &t = modules();
    std::lock_guard<std::mutex> guard(t.lock);
    Ref<Module> m = lookupAs<Module>(module);
    if (!m) {
        SetLastError(kErrorInvalidHandle);
        return FALSE;
    }
    if (--m->loads == 0) {
        t.loaded[m->index] = nullptr;
        unregisterObject(module, Kind::Module);
    }
    return TRUE;
}

SG_API void sg_fail_module_load(LPCWSTR name, BOOL fail) {
    ModuleTable &t = modules();
    if (!name) {
        std::lock_guard<std::mutex> guard(t.lock);
        for (size_t i = 0; i < t.failing.size(); ++i)
            t.failing[i] = fail != FALSE;
        return;
    }
    long index;
    try {
        index = findModule(name);
    } catch (...) {
        return;
    }
    if (index < 0)
        return;
    std::lock_guard<std::mutex> guard(t.lock);
    t.failing[size_t(index)] = fail != FALSE;
}

SG_API void sg_fail_proc_lookup(LPCSTR name, BOOL fail) {
    ModuleTable &t = modules();
    try {
        const std::string key = name ? name : "";
        std::lock_guard<std::mutex> guard(t.lock);
        auto &list = t.failingExports;
        if (!fail) {
            for (auto it = list.begin(); it != list.end();)
                it = (!name || *it == key) ? list.erase(it) : it + 1;
            return;
        }
        for (const std::string &failing : list)
            if (failing == key)
                return;
        list.push_back(key);
    } catch (...) {
        // out of memory: the lookup keeps working
    }
}
