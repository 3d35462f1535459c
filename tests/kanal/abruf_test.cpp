/*
 * Checks how a YouTube channel is listed through yt-dlp, with `FalschesYtDlp` answering by address
 * and recording the calls. A test lays down answers with `antworten`, runs the code, then compares
 * arguments, merged videos and hints. `kanal_abrufen` asks for videos, streams and shorts, then
 * for the uploads list if signed in, then for playlists. `kanal_laden` sits above it, stores the
 * setting and answers from a cache file when it may. `vergessen` clears the record, so a test that
 * counts calls again needs it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "falsches_yt_dlp.h"
#include "kanal/abruf.h"
#include "kanal/anmeldung.h"
#include "kanal/cache.h"
#include "kanal/kanal_json.h"
#include "kanal/kanal_laden.h"
#include "main/einstellungen.h"
#include "main/zustand.h"

namespace zuvo::kanal {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand outside the
// unnamed namespace below.
void PrintTo(const Video& v, std::ostream* os) {
    *os << "{" << v.id << ", " << v.titel << ", " << v.dauer << ", " << v.datum << ", " << v.art << ", " << v.sicht << "}";
}

namespace {

using test::Antwort;
using test::FalschesYtDlp;
using Strings = std::vector<std::string>;

// The uploads list has the same id with UC replaced by UU, as the signed-in test spells out.
const std::string KID = "UCabcdefghijklmnopqrstuv";
const std::string A = "https://www.youtube.com/@kanal";

// One flat entry as yt-dlp prints it: a timestamp but no upload_date. `mehr`
// adds keys; a duration of 125.0 is given unless `mehr` names one.
std::string eintrag(const std::string& id, const std::string& titel, const std::string& mehr = "") {
    // The arguments are pasted into the JSON unescaped, and a non-empty `mehr` has to begin with a
    // comma. A default duration beside one in `mehr` would give the object that key twice.
    return R"({"_type":"url","ie_key":"Youtube","id":")" + id + R"(","url":"https://www.youtube.com/watch?v=)" + id +
           R"(","title":")" + titel + R"(","description":null,"channel_id":null,)"
           R"("thumbnails":[{"url":"https://i.ytimg.com/vi/)" + id + R"(/hq720.jpg","height":202,"width":360}],)"
           R"("view_count":1234,"release_timestamp":null)" +
           (mehr.find("\"duration\"") == std::string::npos ? R"(,"duration":125.0)" : "") + mehr + "}";
}

std::string reiter(const std::string& name, const std::string& eintraege, bool mit_id = true) {
    // `mit_id` drops only `channel_id`; the top-level `id` and `uploader` stay, so tests can show
    // that neither replaces a missing id or name.
    return R"({"id":")" + KID + R"(","channel":")" + name + "\"," + (mit_id ? "\"channel_id\":\"" + KID + "\"," : "") +
           R"("title":")" + name + R"( - Videos","uploader":"U","_type":"playlist","entries":[)" + eintraege +
           R"(],"extractor_key":"YoutubeTab","epoch":1706659200})" + "\n";
}

std::string playlists(const std::string& eintraege) {
    return R"({"id":")" + KID + R"(","title":"K - Playlists","_type":"playlist","entries":[)" + eintraege + "]}\n";
}

std::string pl(const std::string& id, const std::string& titel) {
    return R"({"_type":"url","ie_key":"YoutubeTab","id":")" + id + R"(","url":"https://www.youtube.com/playlist?list=)" +
           id + R"(","title":")" + titel + R"(","thumbnails":[{"url":"x","height":1,"width":1}]})";
}

// A successful run also writes a warning, which must not turn up among the hints.
Antwort ok(const std::string& ausgabe) { return {ausgabe, "WARNING: noise\n", 0}; }
// A failed run still prints null; its error is expected back without the ERROR and extractor
// prefix.
Antwort fehler(const std::string& text) { return {"null\n", "ERROR: [youtube:tab] " + text + "\n", 1}; }

Strings basis(const FalschesYtDlp& f) {
    return {"--encoding", "utf-8", "--no-colors", "--ignore-config", "--ffmpeg-location", (f.daten / "werkzeuge").string(),
            "--flat-playlist", "-J", "--ignore-no-formats-error", "--extractor-args", "youtubetab:approximate_date"};
}

Strings mit(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(KanalAbruf, OhneAnmeldungVierLaeufeMitGenauenArgumenten) {
    FalschesYtDlp f("ohne");
    // Of five entries two videos remain: the private one goes by its title, `kurz` by its id, and
    // aaaaaaaaaaa appears on two tabs but counts once. The list UUabc is left out of the
    // playlists.
    f.antworten({
        {A + "/videos", ok(reiter("Kanal \u00e4", eintrag("aaaaaaaaaaa", "Eins", R"(,"timestamp":1706659200)") + "," +
                                                  eintrag("bbbbbbbbbbb", "[Private video]") + "," + eintrag("kurz", "x")))},
        {A + "/streams", ok(reiter("Anders", eintrag("ccccccccccc", "Live", R"(,"live_status":"was_live")")))},
        {A + "/shorts", ok(reiter("Anders", eintrag("aaaaaaaaaaa", "Zweitname")))},
        {A + "/playlists", ok(playlists(pl("PLeins", "Meine Liste") + "," + pl("UUabc", "Uploads")))},
    });
    auto k = kanal_abrufen(f.daten, {}, A);
    ASSERT_TRUE(k) << k.fehler;
    const auto aufrufe = f.aufrufe();
    ASSERT_EQ(aufrufe.size(), 4u);
    const char* adressen[] = {"/videos", "/streams", "/shorts", "/playlists"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(aufrufe[i].argumente, mit(basis(f), {A + adressen[i]}));
    const std::string inherited = std::getenv("PATH");
    // The tools folder comes first, so its programs win over others of the same name.
    EXPECT_EQ(aufrufe[0].umgebung.at("PATH"), (f.daten / "werkzeuge").string() + ":" + inherited);
    EXPECT_EQ(aufrufe[0].umgebung.at("PYTHONIOENCODING"), "utf-8");

    EXPECT_EQ(k->adresse, A);
    // Name and id come from the first tab that has a name, so "Anders" from the later tabs is
    // ignored.
    EXPECT_EQ(k->name, "Kanal \u00e4");
    EXPECT_EQ(k->kanal_id, KID);
    EXPECT_GT(k->abgerufen, 1700000000u);
    ASSERT_EQ(k->videos.size(), 2u);
    // First seen on the videos tab, completed by the shorts tab: title stays, kind becomes short.
    EXPECT_EQ(k->videos[0], (Video{"aaaaaaaaaaa", "Eins", 125, "2024-01-31", "short", ""}));
    EXPECT_EQ(k->videos[1], (Video{"ccccccccccc", "Live", 125, "", "live", ""}));
    EXPECT_EQ(k->listen, (std::vector<Liste>{{"PLeins", "Meine Liste", std::nullopt}}));
    EXPECT_TRUE(k->hinweise.empty());
}

TEST(KanalAbruf, MitAnmeldungUploadsUndZusammenfuehrung) {
    FalschesYtDlp f("mit");
    const Strings anmeldung = {"--cookies-from-browser", "firefox"};
    // The uploads list is asked after the three tabs and before the playlists, so it is call 3
    // counting from 0. It completes known videos and adds ones that no tab had.
    f.antworten({
        {A + "/videos", ok(reiter("K", eintrag("aaaaaaaaaaa", "Eins", R"(,"duration":null)") + "," +
                                           eintrag("ddddddddddd", "Vier")))},
        {A + "/streams", fehler("This channel does not have a streams tab")},
        {A + "/shorts", ok(reiter("K", ""))},
        {"https://www.youtube.com/playlist?list=UUabcdefghijklmnopqrstuv",
         ok(reiter("K", eintrag("aaaaaaaaaaa", "Anders", R"(,"live_status":"was_live","timestamp":0,"availability":"unlisted")") +
                            "," + eintrag("eeeeeeeeeee", "Fuenf", R"(,"live_status":"is_upcoming")")))},
        {A + "/playlists", fehler("playlists kaputt")},
    });
    auto k = kanal_abrufen(f.daten, anmeldung, A);
    ASSERT_TRUE(k) << k.fehler;
    const auto aufrufe = f.aufrufe();
    ASSERT_EQ(aufrufe.size(), 5u);
    EXPECT_EQ(aufrufe[0].argumente, mit(basis(f), {"--cookies-from-browser", "firefox", A + "/videos"}));
    EXPECT_EQ(aufrufe[3].argumente,
              mit(basis(f), {"--cookies-from-browser", "firefox", "https://www.youtube.com/playlist?list=UUabcdefghijklmnopqrstuv"}));
    ASSERT_EQ(k->videos.size(), 3u);
    // The null duration from the videos tab is filled with 125 from the uploads, while the title
    // "Eins" stays. A timestamp of 0 is a real date, 1970-01-01, not a missing one.
    EXPECT_EQ(k->videos[0], (Video{"aaaaaaaaaaa", "Eins", 125, "1970-01-01", "live", "unlisted"}));
    EXPECT_EQ(k->videos[1].id, "ddddddddddd");
    EXPECT_EQ(k->videos[2], (Video{"eeeeeeeeeee", "Fuenf", 125, "", "video", ""}));
    EXPECT_TRUE(k->listen.empty());
    // Hints follow the order of the calls. The shorts tab answered with no entries, which is not a
    // failure and leaves no hint.
    EXPECT_EQ(k->hinweise, (Strings{"streams: This channel does not have a streams tab", "playlists: playlists kaputt"}));
}

TEST(KanalAbruf, Fehlerregeln) {
    FalschesYtDlp f("fehler");
    // No answers at all: every tab fails, the first tab's reduced text is the error.
    auto alle = kanal_abrufen(f.daten, {"--cookies", "x"}, A);
    EXPECT_FALSE(alle);
    EXPECT_EQ(alle.fehler, "Unsupported URL: " + A + "/videos");
    // With all three tabs failed the run ends: no uploads in spite of the sign-in, and no
    // playlists.
    EXPECT_EQ(f.aufrufe().size(), 3u);

    f.vergessen();
    f.antworten({{A + "/videos", ok(reiter("", "", false))},
                 {A + "/streams", ok(reiter("N", "", false))},
                 {A + "/shorts", ok("[1]")}});
    EXPECT_EQ(kanal_abrufen(f.daten, {}, A).fehler, "Kanal nicht gefunden");
    EXPECT_EQ(f.aufrufe().size(), 3u);

    // An empty name with an id, then a name without an id: both are taken anew.
    f.vergessen();
    f.antworten({{A + "/videos", ok(reiter("", ""))},
                 {A + "/streams", ok(reiter("N", "", false))},
                 {A + "/shorts", ok(reiter("M", ""))}});
    // Name and id are not mixed across tabs: N replaces the empty name and brings no id, and the
    // complete pair with M on the third tab comes too late.
    EXPECT_EQ(kanal_abrufen(f.daten, {}, A).fehler, "Kanal nicht gefunden");

    // A zero exit with an unreadable answer and a non-zero exit with a whole document.
    f.vergessen();
    // Each answer fails for its own reason: empty output despite exit 0, exit 2 despite a whole
    // document, and a stray x after the document. Had the second or third been accepted, the
    // channel would have been found.
    f.antworten({{A + "/videos", {"", "", 0}}, {A + "/streams", {reiter("N", ""), "ERROR: trotzdem\n", 2}},
                 {A + "/shorts", {reiter("N", "") + "x", "", 0}}});
    auto unlesbar = kanal_abrufen(f.daten, {}, A);
    EXPECT_EQ(unlesbar.fehler.rfind("Antwort von yt-dlp nicht lesbar: ", 0), 0u) << unlesbar.fehler;
}

TEST(KanalAbruf, FehlerndeReiterWerdenHinweise) {
    FalschesYtDlp f("hinweise");
    f.antworten({{A + "/videos", fehler("weg")},
                 {A + "/streams", ok(reiter("K", eintrag("ccccccccccc", "S")))},
                 {A + "/shorts", ok(reiter("K2", eintrag("sssssssssss", "Kurz")))},
                 {A + "/playlists", ok(playlists(pl("PLx", "L")))}});
    auto k = kanal_abrufen(f.daten, {}, A);
    ASSERT_TRUE(k) << k.fehler;
    EXPECT_EQ(k->name, "K");
    // One working tab is enough; the failed one becomes a hint, and streams supplies the name.
    EXPECT_EQ(k->hinweise, (Strings{"videos: weg"}));
    ASSERT_EQ(k->videos.size(), 2u);
    EXPECT_EQ(k->videos[1].art, "short");
    EXPECT_EQ(k->listen.size(), 1u);
    // A channel id that does not begin with UC: no uploads run, even when signed in.
    f.vergessen();
    f.antworten({{A + "/videos", ok(R"({"channel":"K","channel_id":"HCxyz","entries":[]})")}});
    EXPECT_TRUE(kanal_abrufen(f.daten, {"--cookies", "c"}, A));
    // Three tabs and the playlists. The channel counts as found although it has no videos and the
    // other calls fail.
    EXPECT_EQ(f.aufrufe().size(), 4u);
}

TEST(KanalAbruf, StartfehlerOhneProgramm) {
    FalschesYtDlp f("start");
    // Without the program the start itself fails, before there is an answer to read. The test
    // fixes no wording for that error, only that there is one.
    std::filesystem::remove(f.daten / "werkzeuge" / "yt-dlp");
    auto k = kanal_abrufen(f.daten, {}, A);
    EXPECT_FALSE(k);
    EXPECT_FALSE(k.fehler.empty());
}

TEST(KanalAbruf, Playlist) {
    FalschesYtDlp f("playlist");
    // The id goes into a URL, where & would begin another parameter, so such ids are refused
    // before a process starts.
    for (const char* id : {"PL a", "PL&x=1", "PL\u00e4", "PL/"}) EXPECT_EQ(playlist_abrufen(f.daten, {}, id).fehler, "ungültige Playlist");
    EXPECT_TRUE(f.aufrufe().empty());
    f.antworten({{"https://www.youtube.com/playlist?list=PL-_aZ09",
                  ok(reiter("K", eintrag("aaaaaaaaaaa", "x") + "," + eintrag("bbbbbbbbbbb", "[Deleted video]") + "," +
                                     eintrag("ccccccccccc", "y")))}});
    auto ids = playlist_abrufen(f.daten, {"--cookies", "c"}, "PL-_aZ09");
    ASSERT_TRUE(ids) << ids.fehler;
    EXPECT_EQ(*ids, (Strings{"aaaaaaaaaaa", "ccccccccccc"}));
    EXPECT_EQ(f.aufrufe().at(0).argumente, mit(basis(f), {"--cookies", "c", "https://www.youtube.com/playlist?list=PL-_aZ09"}));
    EXPECT_EQ(playlist_abrufen(f.daten, {}, "PLfehlt").fehler,
              "Unsupported URL: https://www.youtube.com/playlist?list=PLfehlt");
}

TEST(KanalAnmeldung, ArgumenteUndTest) {
    FalschesYtDlp f("anmeldung");
    EXPECT_TRUE(anmelde_argumente_fuer("datei", f.daten).empty());
    // A directory of this name has to count as no cookie file; it must go before the real file can
    // be written.
    std::filesystem::create_directories(f.daten / "cookies.txt");
    EXPECT_TRUE(anmelde_argumente_fuer("datei", f.daten).empty());
    std::filesystem::remove(f.daten / "cookies.txt");
    test::datei(f.daten / "cookies.txt", "# Netscape HTTP Cookie File\n");
    EXPECT_EQ(anmelde_argumente_fuer("datei", f.daten), (Strings{"--cookies", (f.daten / "cookies.txt").string()}));
    for (const char* b : {"edge", "chrome", "firefox", "brave", "opera"})
        EXPECT_EQ(anmelde_argumente_fuer(b, f.daten), (Strings{"--cookies-from-browser", b}));
    // Names are compared exactly: neither case nor a trailing space is forgiven.
    for (const char* b : {"Firefox", "edge ", "keine", "", "safari"}) EXPECT_TRUE(anmelde_argumente_fuer(b, f.daten).empty());

    Zustand z;
    z.daten = f.daten;
    z.einst.anmeldung = "datei";
    EXPECT_EQ(anmelde_argumente(z).size(), 2u);
    // The file is looked for at each call, so deleting it takes effect without a change to the
    // setting.
    std::filesystem::remove(f.daten / "cookies.txt");
    EXPECT_TRUE(anmelde_argumente(z).empty());

    // One item of the watch history serves as the test, and the answer counts as signed in even
    // when the list is empty.
    f.antworten({{"https://www.youtube.com/feed/history", ok(R"({"id":"history","entries":[]})")}});
    EXPECT_EQ(anmeldung_pruefen(f.daten, {"--cookies-from-browser", "edge"}), (AnmeldeTest{true, ""}));
    EXPECT_EQ(f.aufrufe().at(0).argumente,
              mit(basis(f), {"--cookies-from-browser", "edge", "--playlist-items", "1", "https://www.youtube.com/feed/history"}));
    f.antworten({});
    EXPECT_EQ(anmeldung_pruefen(f.daten, {"--cookies", "x"}),
              (AnmeldeTest{false, "Unsupported URL: https://www.youtube.com/feed/history"}));
}

TEST(KanalBefehl, UmgebungOhnePath) {
    // PATH belongs to the whole process, so a copy is kept to put it back for the tests that
    // follow.
    const std::string alt = std::getenv("PATH");
    ::unsetenv("PATH");
    const auto ohne = yt_dlp_befehl("/d");
    ::setenv("PATH", "", 1);
    const auto leer = yt_dlp_befehl("/d");
    ::setenv("PATH", alt.c_str(), 1);
    const auto mit_pfad = yt_dlp_befehl("/d");
    // Collects every PATH entry, so a second one left beside the first would fail the comparison.
    auto pfad = [](const system::Startangaben& b) {
        std::vector<std::string> werte;
        for (const auto& e : *b.umgebung)
            if (e.starts_with("PATH=")) werte.push_back(e);
        return werte;
    };
    // No colon may trail: an empty PATH element means the current directory on POSIX systems.
    EXPECT_EQ(pfad(ohne), (Strings{"PATH=/d/werkzeuge"}));
    EXPECT_EQ(pfad(leer), (Strings{"PATH=/d/werkzeuge"}));
    EXPECT_EQ(pfad(mit_pfad), (Strings{"PATH=/d/werkzeuge:" + alt}));
    EXPECT_EQ(mit_pfad.argumente.at(0), "/d/werkzeuge/yt-dlp");
    EXPECT_TRUE(mit_pfad.eingabe_leer);
}

struct KanalLaden : ::testing::Test {
    FalschesYtDlp f{"laden"};
    Zustand z;
    void SetUp() override { z.daten = f.daten; }
    std::string gespeichert() { return einstellungen_lesen(z).kanal; }
    void voll() {
        // Streams and shorts have no answer and fail, which a listing survives with hints.
        f.antworten({{A + "/videos", ok(reiter("K", eintrag("aaaaaaaaaaa", "Eins")))},
                     {A + "/playlists", ok(playlists(""))}});
    }
};

TEST_F(KanalLaden, AbgelehnteAdresseAendertNichts) {
    z.einst.kanal = "@alt";
    auto k = kanal_laden(z, "https://example.com/@x", true);
    EXPECT_EQ(k.fehler, "Das ist keine YouTube-Kanaladresse. Beispiel: @kanalname");
    EXPECT_EQ(gespeichert(), "@alt");
    EXPECT_FALSE(std::filesystem::exists(f.daten / "einstellungen.json"));
    EXPECT_TRUE(f.aufrufe().empty());
}

TEST_F(KanalLaden, ListetSchreibtCacheUndDientDaraus) {
    voll();
    auto k = kanal_laden(z, " \t@kanal/ ", true);
    ASSERT_TRUE(k) << k.fehler;
    // The stored setting is the trimmed input with its slash, while the address asked has none.
    EXPECT_EQ(gespeichert(), "@kanal/");
    EXPECT_TRUE(std::filesystem::exists(f.daten / "einstellungen.json"));
    const auto im_cache = cache_lesen(f.daten / "listen" / "_kanal.json");
    ASSERT_TRUE(im_cache);
    // The caller gets the same text that the cached channel serialises to, so a later answer from
    // the cache can be compared whole.
    EXPECT_EQ(kanal_serialisieren(*im_cache), *k);
    EXPECT_EQ(f.aufrufe().size(), 4u);

    // From the cache, even while the tools are missing; yt-dlp is not started.
    std::filesystem::remove(f.daten / "werkzeuge" / "deno");
    f.vergessen();
    // `kanal` leads to the same address as "@kanal/", and false permits the cache.
    auto wieder = kanal_laden(z, "kanal", false);
    ASSERT_TRUE(wieder) << wieder.fehler;
    EXPECT_EQ(*wieder, *k);
    EXPECT_EQ(gespeichert(), "kanal");
    EXPECT_TRUE(f.aufrufe().empty());

    // Afresh with the tools missing: the code, with the setting stored nevertheless.
    auto neu = kanal_laden(z, "@@kanal", true);
    // The setting is stored before the tools are checked, and that check comes before any start.
    EXPECT_EQ(neu.fehler, "WERKZEUGE");
    EXPECT_EQ(gespeichert(), "@@kanal");
    EXPECT_TRUE(f.aufrufe().empty());
}

TEST_F(KanalLaden, FehlschlagLaesstCacheStehen) {
    voll();
    ASSERT_TRUE(kanal_laden(z, "@kanal", true));
    const auto pfad = f.daten / "listen" / "_kanal.json";
    const auto vorher = cache_lesen(pfad);
    // From here every tab fails. The old cache must survive that, so it may be neither deleted nor
    // overwritten until a listing has succeeded.
    f.antworten({});
    auto k = kanal_laden(z, "@kanal", true);
    EXPECT_EQ(k.fehler, "Unsupported URL: " + A + "/videos");
    EXPECT_EQ(cache_lesen(pfad), vorher);
}

TEST_F(KanalLaden, CacheEinerAnderenAdresseAntwortetNicht) {
    // @a.b and @a_b share the file name _a_b.json.
    Kanal fremd;
    // The file name alone cannot identify a channel, so the address inside the cache has to match
    // as well. Without that, @a_b would be answered with the listing of @a.b.
    fremd.adresse = "https://www.youtube.com/@a.b";
    cache_schreiben(f.daten / "listen" / "_a_b.json", fremd);
    const std::string B = "https://www.youtube.com/@a_b";
    f.antworten({{B + "/videos", ok(reiter("AB", ""))}});
    auto k = kanal_laden(z, "@a_b", false);
    ASSERT_TRUE(k) << k.fehler;
    const auto gelesen = kanal_deserialisieren(*k);
    ASSERT_TRUE(gelesen) << gelesen.fehler;
    EXPECT_EQ(gelesen->adresse, B);
    EXPECT_EQ(gelesen->name, "AB");
    EXPECT_EQ(f.aufrufe().size(), 4u);
    // The new listing has taken over the shared file.
    EXPECT_EQ(cache_lesen(f.daten / "listen" / "_a_b.json")->adresse, B);
}

}  // namespace
}  // namespace zuvo::kanal
