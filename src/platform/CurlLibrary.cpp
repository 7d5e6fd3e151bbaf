/*
 * Loads libcurl at run time on the first call to CurlLibrary and fills one static table of
 * function pointers from it. The result is cached, so later calls get the same table or the same
 * null without trying again.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

namespace Platform {

namespace {

// Casts the found symbol to the pointer type of the field it fills; false when the library has no
// such name.
template<typename TFunction>
bool Find(void *library, const char *name, TFunction &function)
{
    function = reinterpret_cast<TFunction>(dlsym(library, name));
    return function != nullptr;
}

const TCurlLibrary *Open()
{
    // The run-time name of the library the headers describe (soname 4 since curl 7.16).
    void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static TCurlLibrary curl;
    // The chain stops at the first missing function and leaves the later fields null, but the
    // whole table is then refused anyway.
    const bool found = Find(library, "curl_global_init", curl.global_init)
        && Find(library, "curl_easy_init", curl.easy_init) && Find(library, "curl_easy_setopt", curl.easy_setopt)
        && Find(library, "curl_easy_cleanup", curl.easy_cleanup) && Find(library, "curl_multi_init", curl.multi_init)
        && Find(library, "curl_multi_add_handle", curl.multi_add_handle)
        && Find(library, "curl_multi_remove_handle", curl.multi_remove_handle)
        && Find(library, "curl_multi_perform", curl.multi_perform) && Find(library, "curl_multi_poll", curl.multi_poll)
        && Find(library, "curl_multi_wakeup", curl.multi_wakeup)
        && Find(library, "curl_multi_info_read", curl.multi_info_read)
        && Find(library, "curl_multi_cleanup", curl.multi_cleanup)
        && Find(library, "curl_slist_append", curl.slist_append)
        && Find(library, "curl_slist_free_all", curl.slist_free_all) && Find(library, "curl_url", curl.url)
        && Find(library, "curl_url_set", curl.url_set) && Find(library, "curl_url_get", curl.url_get)
        && Find(library, "curl_url_cleanup", curl.url_cleanup) && Find(library, "curl_free", curl.free);
    // curl_global_init runs here once, before any other call can go through the table.
    if (!found || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(library);
        return nullptr;
    }
    return &curl; // kept open for the life of the program, as a linked library would be
}

} // namespace

const TCurlLibrary *CurlLibrary()
{
    // A function-local static is initialised once and thread-safely, so Open runs once even when
    // several threads make the first call together.
    static const TCurlLibrary *const library = Open();
    return library;
}

} // namespace Platform
