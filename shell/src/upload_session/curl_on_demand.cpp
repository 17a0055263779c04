// libcurl, loaded on its first use instead of at program start: loading it pulls in its TLS, LDAP and SSH
// libraries, a few MB the shell carries for nothing until the page first uploads or a file: URL is parsed.
// These definitions stand in for the library's own; each forwards to the library, opened once (thread-safe).
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>

namespace {

struct Curl {
  void* handle = nullptr;
  template <typename F>
  F get(const char* name) const {
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
  }
#define CORVESSA_CURL_FN(name) decltype(&::name) name = get<decltype(&::name)>(#name)
  Curl() : handle(dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL)) {}
};

struct Functions : Curl {
  CORVESSA_CURL_FN(curl_global_init);
  CORVESSA_CURL_FN(curl_easy_init);
  CORVESSA_CURL_FN(curl_easy_setopt);
  CORVESSA_CURL_FN(curl_easy_perform);
  CORVESSA_CURL_FN(curl_easy_getinfo);
  CORVESSA_CURL_FN(curl_easy_cleanup);
  CORVESSA_CURL_FN(curl_easy_reset);
  CORVESSA_CURL_FN(curl_easy_strerror);
  CORVESSA_CURL_FN(curl_free);
  CORVESSA_CURL_FN(curl_share_init);
  CORVESSA_CURL_FN(curl_share_setopt);
  CORVESSA_CURL_FN(curl_share_cleanup);
  CORVESSA_CURL_FN(curl_share_strerror);
  CORVESSA_CURL_FN(curl_slist_append);
  CORVESSA_CURL_FN(curl_slist_free_all);
  CORVESSA_CURL_FN(curl_url);
  CORVESSA_CURL_FN(curl_url_cleanup);
  CORVESSA_CURL_FN(curl_url_get);
  CORVESSA_CURL_FN(curl_url_set);
};
#undef CORVESSA_CURL_FN

const Functions& lib() {
  static const Functions f;
  return f;
}

// OpenSSL's error texts: loading them files every library's reason table into hash tables, about 0.6 MB paged in
// for words that only a failed handshake shows ("error:0A00010B:SSL routines::wrong version number"). Without them
// the same failure reads "error:0A00010B:lib(20)::reason(267)", the same code; certificate problems keep their words
// (the verifier has its own table). Asked for before libcurl starts OpenSSL, which cannot take them back later.
void skip_openssl_error_texts() {
  constexpr unsigned long kNoCryptoStrings = 0x00000001UL;  // OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS
  constexpr unsigned long kNoSslStrings = 0x00100000UL;     // OPENSSL_INIT_NO_LOAD_SSL_STRINGS
  void* ssl = dlopen("libssl.so.3", RTLD_NOW | RTLD_NOLOAD);
  if (!ssl) return;  // libcurl built on another TLS library
  if (auto init = reinterpret_cast<int (*)(unsigned long, const void*)>(dlsym(ssl, "OPENSSL_init_ssl")))
    init(kNoCryptoStrings | kNoSslStrings, nullptr);
  dlclose(ssl);  // only the reference taken here; libcurl keeps the library
}

}  // namespace

extern "C" {

// libcurl's RTMP and LDAP libraries link GnuTLS, and GnuTLS initialises itself as it loads (its ASN.1 tables,
// system priorities and crypto back-ends: about 0.9 MB), although TLS here is libcurl's OpenSSL. This hook is
// GnuTLS's documented way to turn that implicit start-up off (GNUTLS_SKIP_GLOBAL_INIT); each user of GnuTLS in this
// process (librtmp, libldap, GIO's TLS module) calls gnutls_global_init() before use, which still does all of it.
// Exported from the program by the link (see CMakeLists.txt) so that GnuTLS's constructor finds it.
__attribute__((visibility("default"))) int _gnutls_global_init_skip(void) { return 1; }

CURLcode curl_global_init(long flags) {
  if (!lib().curl_global_init) return CURLE_FAILED_INIT;
  skip_openssl_error_texts();
  return lib().curl_global_init(flags);
}

CURL* curl_easy_init(void) { return lib().curl_easy_init ? lib().curl_easy_init() : nullptr; }

// The variadic argument's type follows from the option's number, as the library itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  if (!lib().curl_easy_setopt) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT) rc = lib().curl_easy_setopt(curl, option, va_arg(ap, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    rc = lib().curl_easy_setopt(curl, option, va_arg(ap, curl_off_t));
  else rc = lib().curl_easy_setopt(curl, option, va_arg(ap, void*));  // data, callback or blob pointers
  va_end(ap);
  return rc;
}

CURLcode curl_easy_perform(CURL* curl) { return lib().curl_easy_perform ? lib().curl_easy_perform(curl) : CURLE_FAILED_INIT; }

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  if (!lib().curl_easy_getinfo) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, info);
  CURLcode rc = lib().curl_easy_getinfo(curl, info, va_arg(ap, void*));  // always a pointer to the result
  va_end(ap);
  return rc;
}

void curl_easy_cleanup(CURL* curl) {
  if (lib().curl_easy_cleanup) lib().curl_easy_cleanup(curl);
}

void curl_easy_reset(CURL* curl) {
  if (lib().curl_easy_reset) lib().curl_easy_reset(curl);
}

const char* curl_easy_strerror(CURLcode code) {
  return lib().curl_easy_strerror ? lib().curl_easy_strerror(code) : "the HTTP library could not be loaded";
}

void curl_free(void* p) {
  if (lib().curl_free) lib().curl_free(p);
}

CURLSH* curl_share_init(void) { return lib().curl_share_init ? lib().curl_share_init() : nullptr; }

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  if (!lib().curl_share_setopt) return CURLSHE_NOT_BUILT_IN;
  va_list ap;
  va_start(ap, option);
  CURLSHcode rc;
  if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE) rc = lib().curl_share_setopt(share, option, va_arg(ap, int));
  else rc = lib().curl_share_setopt(share, option, va_arg(ap, void*));  // lock callbacks or user data
  va_end(ap);
  return rc;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
  return lib().curl_share_cleanup ? lib().curl_share_cleanup(share) : CURLSHE_INVALID;
}

const char* curl_share_strerror(CURLSHcode code) {
  return lib().curl_share_strerror ? lib().curl_share_strerror(code) : "the HTTP library could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* data) {
  return lib().curl_slist_append ? lib().curl_slist_append(list, data) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (lib().curl_slist_free_all) lib().curl_slist_free_all(list);
}

CURLU* curl_url(void) { return lib().curl_url ? lib().curl_url() : nullptr; }

void curl_url_cleanup(CURLU* handle) {
  if (lib().curl_url_cleanup) lib().curl_url_cleanup(handle);
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  return lib().curl_url_get ? lib().curl_url_get(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  return lib().curl_url_set ? lib().curl_url_set(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
