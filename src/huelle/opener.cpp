// The opener plug-in: shows the allowed folder in the system's file manager.
#include <filesystem>

#include "huelle/argumente.h"
#include "huelle/inneres.h"

namespace zuvo::huelle {

namespace {

namespace fs = std::filesystem;

// Both sides are compared in one form: absolute, symbolic links resolved as
// far as the path exists, no "." or "..", no trailing separator.
std::string normalform(const std::string& pfad) {
    std::error_code fehler;
    fs::path p = fs::weakly_canonical(fs::absolute(pfad, fehler), fehler);
    // If the file system cannot resolve the path, it is only tidied as text; links then stay
    // unresolved.
    if (fehler) p = fs::path(pfad).lexically_normal();
    // Both ways may leave a trailing separator: "/a/b/" is cut to "/a/b", while the size check
    // keeps the root "/" whole.
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Carries the call across the asynchronous launch, because pfad_oeffnen has returned by the time
// the result is known.
struct Start {
    Aufruf aufruf;
};

// Ends what pfad_oeffnen began: answers or rejects the stored call, then deletes the Start, which
// this callback owns.
void gestartet(GObject*, GAsyncResult* ergebnis, gpointer daten) {
    auto* s = static_cast<Start*>(daten);
    GError* fehler = nullptr;
    if (g_app_info_launch_default_for_uri_finish(ergebnis, &fehler)) {
        antworten(s->aufruf, "null");
    } else {
        ablehnen(s->aufruf, std::string("Ordner lässt sich nicht öffnen: ") +
                                (fehler ? fehler->message : "unbekannter Fehler"));
        g_clear_error(&fehler);
    }
    delete s;
}

// Each failed check rejects the call and returns, so the launch is reached only with an existing
// folder equal to the released one. The released path is asked for anew on each call and may
// therefore change while the program runs.
void pfad_oeffnen(const std::function<std::optional<std::string>(App&)>& erlaubter_pfad,
                  Aufruf aufruf) {
    Argumente args;
    if (auto s = argumente_lesen(aufruf, args); !s) return (void)ablehnen(aufruf, s.fehler);
    auto wert = argument(aufruf, args, "path");
    if (!wert) return (void)ablehnen(aufruf, wert.fehler);
    std::string_view pfad_text;
    // get() returns an error code, so a true condition means that the value is no string.
    if (wert->get_string().get(pfad_text))
        return (void)ablehnen(aufruf,
                              text_ungueltiger_wert(aufruf.befehl, "path", "erwartet einen Text"));
    std::string pfad(pfad_text);
    std::optional<std::string> frei = erlaubter_pfad ? erlaubter_pfad(*aufruf.app) : std::nullopt;
    // A missing callback, no value and an empty path all mean that nothing is released. The match
    // is equality, not a prefix: with "/a/b" released, "/a/b/../b/" passes and "/a/b/c" does not.
    if (pfad.empty() || !frei || frei->empty() || normalform(pfad) != normalform(*frei))
        return (void)ablehnen(aufruf, "Pfad ist nicht freigegeben: " + pfad);
    std::error_code fehler;
    if (!fs::is_directory(normalform(pfad), fehler))
        return (void)ablehnen(aufruf, "Kein vorhandener Ordner: " + pfad);

    // The URI is built by GFile because it escapes special characters, such as a space as %20.
    GFile* datei = g_file_new_for_path(normalform(pfad).c_str());
    gchar* uri = g_file_get_uri(datei);
    g_object_unref(datei);
    g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, gestartet,
                                            new Start{std::move(aufruf)});
    g_free(uri);
}

}  // namespace

Plugin opener_plugin(std::function<std::optional<std::string>(App&)> erlaubter_pfad) {
    Plugin p;
    p.name = "opener";
    // The handler holds its own copy of the callback, since it is called after this function has
    // returned.
    p.befehle.emplace("plugin:opener|open_path", [erlaubter_pfad](Aufruf aufruf) {
        pfad_oeffnen(erlaubter_pfad, std::move(aufruf));
    });
    return p;
}

}  // namespace zuvo::huelle
