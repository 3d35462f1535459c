/*
 * Feeds chunks into one OpenSSL digest context and prints the result as hex. Call begin, then add
 * as often as needed, then hex once: finishing closes the context to further data.
 */
#include "werkzeuge/pruefsumme.h"

#include <openssl/evp.h>

namespace zuvo {

struct Pruefsumme::Zustand {
    EVP_MD_CTX* ctx;
};

namespace {
void freigeben(Pruefsumme::Zustand* z) {
    EVP_MD_CTX_free(z->ctx);
    delete z;
}
}  // namespace

Pruefsumme pruefsumme_beginnen() {
    Pruefsumme p;
    p.zustand = {new Pruefsumme::Zustand{EVP_MD_CTX_new()}, &freigeben};
    EVP_DigestInit_ex(p.zustand->ctx, EVP_sha256(), nullptr);
    return p;
}

void pruefsumme_hinzufuegen(Pruefsumme& p, const unsigned char* daten, std::size_t laenge) {
    EVP_DigestUpdate(p.zustand->ctx, daten, laenge);
}

std::string pruefsumme_hex(Pruefsumme& p) {
    unsigned char wert[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    EVP_DigestFinal_ex(p.zustand->ctx, wert, &laenge);
    static const char ziffern[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < laenge; ++i) {
        // The high half comes first: byte 0x3A gives digit 3, then index 10, which is "a".
        text += ziffern[wert[i] >> 4];
        text += ziffern[wert[i] & 0xF];
    }
    return text;
}

}  // namespace zuvo
