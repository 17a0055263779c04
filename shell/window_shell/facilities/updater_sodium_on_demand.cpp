// libsodium, loaded when the updater first verifies or decodes something instead of at program start: most runs
// never check for an update, and a release build reads its key only then. As with libcurl (src/upload_session),
// these definitions stand in for the library's own and forward to it, opened once (thread-safe).
#if !defined(_WIN32)
#include <sodium.h>

#include <dlfcn.h>

namespace {

struct Sodium {
  void* handle = dlopen("libsodium.so.23", RTLD_NOW | RTLD_LOCAL);
  template <typename F>
  F get(const char* name) const {
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
  }
#define CORVESSA_SODIUM_FN(name) decltype(&::name) name = get<decltype(&::name)>(#name)
  CORVESSA_SODIUM_FN(sodium_init);
  CORVESSA_SODIUM_FN(sodium_base642bin);
  CORVESSA_SODIUM_FN(sodium_bin2base64);
  CORVESSA_SODIUM_FN(crypto_generichash);
  CORVESSA_SODIUM_FN(crypto_sign_verify_detached);
#undef CORVESSA_SODIUM_FN
};

const Sodium& lib() {
  static const Sodium s;
  return s;
}

}  // namespace

extern "C" {

int sodium_init(void) { return lib().sodium_init ? lib().sodium_init() : -1; }

int sodium_base642bin(unsigned char* const bin, const size_t bin_maxlen, const char* const b64, const size_t b64_len,
                      const char* const ignore, size_t* const bin_len, const char** const b64_end, const int variant) {
  return lib().sodium_base642bin ? lib().sodium_base642bin(bin, bin_maxlen, b64, b64_len, ignore, bin_len, b64_end, variant)
                                 : -1;
}

char* sodium_bin2base64(char* const b64, const size_t b64_maxlen, const unsigned char* const bin, const size_t bin_len,
                        const int variant) {
  return lib().sodium_bin2base64 ? lib().sodium_bin2base64(b64, b64_maxlen, bin, bin_len, variant) : nullptr;
}

int crypto_generichash(unsigned char* out, size_t outlen, const unsigned char* in, unsigned long long inlen,
                       const unsigned char* key, size_t keylen) {
  return lib().crypto_generichash ? lib().crypto_generichash(out, outlen, in, inlen, key, keylen) : -1;
}

int crypto_sign_verify_detached(const unsigned char* sig, const unsigned char* m, unsigned long long mlen,
                                const unsigned char* pk) {
  // Without the library nothing verifies.
  return lib().crypto_sign_verify_detached ? lib().crypto_sign_verify_detached(sig, m, mlen, pk) : -1;
}

}  // extern "C"
#endif
