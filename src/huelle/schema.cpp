// The custom URI scheme that serves the embedded page files.
#include <brotli/decode.h>
#include <libsoup/soup.h>

#include <cstring>

#include "huelle/inneres.h"

namespace zuvo::huelle {

namespace {

// Decompresses a whole file in memory. The caller owns the returned GBytes; null means that no
// decoder could be made or that the data is damaged.
GBytes* entpacken(std::span<const std::uint8_t> brotli) {
    BrotliDecoderState* zustand = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!zustand) return nullptr;
    std::string aus;
    const std::uint8_t* ein = brotli.data();
    std::size_t ein_rest = brotli.size();
    // The start value only lets the loop begin. All input is handed over at once, so a request for
    // more input ends the loop and counts as a stream cut short.
    BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::uint8_t puffer[65536];
        std::uint8_t* weiter = puffer;
        std::size_t frei = sizeof puffer;
        r = BrotliDecoderDecompressStream(zustand, &ein_rest, &ein, &frei, &weiter, nullptr);
        // frei is what the decoder left unused, so just the filled part is kept. A file of 150000
        // bytes arrives as 65536, 65536 and 18928.
        aus.append(reinterpret_cast<char*>(puffer), sizeof puffer - frei);
    }
    BrotliDecoderDestroyInstance(zustand);
    // A stream that ends early or carries bytes after its end is damaged.
    if (r != BROTLI_DECODER_RESULT_SUCCESS || ein_rest != 0) return nullptr;
    // g_bytes_new copies the bytes, so the result does not depend on aus.
    return g_bytes_new(aus.data(), aus.size());
}

// The reason serves as status phrase and as body. The stream reads the text in place without
// copying it, so grund must outlive the response; the callers here pass string literals.
void fehler_antwort(WebKitURISchemeRequest* anfrage, int status, const char* grund) {
    GInputStream* leer = g_memory_input_stream_new_from_data(grund, std::strlen(grund), nullptr);
    WebKitURISchemeResponse* antwort = webkit_uri_scheme_response_new(leer, std::strlen(grund));
    webkit_uri_scheme_response_set_status(antwort, status, grund);
    webkit_uri_scheme_response_set_content_type(antwort, "text/plain; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(anfrage, antwort);
    g_object_unref(antwort);
    g_object_unref(leer);
}

// Serves one page request: URI to table entry, entry to decompressed bytes, bytes to a response
// with its headers. Each way out finishes the request exactly once, either here or through
// fehler_antwort.
void anfrage_bedienen(WebKitURISchemeRequest* anfrage, gpointer daten) {
    auto& app = *static_cast<App*>(daten);
    auto& in = *app.inneres;
    const char* uri = webkit_uri_scheme_request_get_uri(anfrage);
    const char* pfad = webkit_uri_scheme_request_get_path(anfrage);
    const Seitendatei* datei = nullptr;
    if (uri && pfad && g_str_has_prefix(uri, seiten_ursprung))
        datei = seitendatei(in.kontext, pfad);
    if (!datei) return fehler_antwort(anfrage, 404, "Not Found");

    // The map's key is a view, so it must be the path from the table. The request's own path
    // string goes away with the request and would leave a dangling key.
    auto it = in.entpackt.find(datei->pfad);
    if (it == in.entpackt.end()) {
        GBytes* inhalt = entpacken(datei->brotli);
        // A failure is not stored: the next request for the same file decompresses it again.
        if (!inhalt) return fehler_antwort(anfrage, 500, "Damaged Asset");
        it = in.entpackt.emplace(datei->pfad, inhalt).first;
    }
    // The stream takes its own reference to the bytes; the map keeps its one, so later requests
    // share the same memory without a copy.
    GInputStream* strom = g_memory_input_stream_new_from_bytes(it->second);
    WebKitURISchemeResponse* antwort =
        webkit_uri_scheme_response_new(strom, static_cast<gint64>(g_bytes_get_size(it->second)));
    webkit_uri_scheme_response_set_status(antwort, 200, "OK");
    std::string typ(datei->typ);
    webkit_uri_scheme_response_set_content_type(antwort, typ.c_str());
    // The type also as a header, so the page's own requests see it.
    SoupMessageHeaders* kopf = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(kopf, "Content-Type", typ.c_str());
    // Only documents need the policy. The prefix test also accepts a type with a parameter, such
    // as "text/html; charset=utf-8". The hash goes in so that the policy admits the injected
    // bridge script.
    if (g_str_has_prefix(typ.c_str(), "text/html"))
        soup_message_headers_append(kopf, "Content-Security-Policy",
                                    csp_text(in.kontext, in.skript_hash).c_str());
    webkit_uri_scheme_response_set_http_headers(antwort, kopf);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(anfrage, antwort);
    g_object_unref(antwort);
    g_object_unref(strom);
}

}  // namespace

// Needs the web context to be set already, and must run before the first page is loaded. The app's
// address is kept as the handler's data, so the App must stay in place while requests can arrive.
void schema_anmelden(App& app) {
    WebKitWebContext* k = app.inneres->webkontext;
    WebKitSecurityManager* sicherheit = webkit_web_context_get_security_manager(k);
    // Secure, so https thumbnails are no mixed content; CORS-enabled, so the
    // page may fetch its own files.
    webkit_security_manager_register_uri_scheme_as_secure(sicherheit, "zuvo");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sicherheit, "zuvo");
    webkit_web_context_register_uri_scheme(k, "zuvo", anfrage_bedienen, &app, nullptr);
}

}  // namespace zuvo::huelle
