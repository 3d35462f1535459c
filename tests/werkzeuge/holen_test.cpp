/*
 * Drives `werkzeuge_holen` from end to end against a local HTTPS server: download, digest check,
 * unpacking and progress events. Each test builds `Paket` values whose address points at a server
 * route and whose digest is computed from the content stored there, then checks the tool folder,
 * the recorded events and the server's request log. The route picks the server's behaviour, such
 * as redirects, a missing length or a body cut short. The server is shared by the whole suite,
 * while the data folder and the log start empty for each test.
 */
#include "werkzeuge/holen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <tuple>

#include "archivbau.h"
#include "testserver.h"
#include "werkzeuge/pruefsumme.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;
using Ereignis = std::tuple<std::string, std::uint64_t, std::uint64_t>;
constexpr std::uint64_t MIB = 1024 * 1024;

// Uses the same digest functions as the code under test, so it supplies matching values for the
// packages but is no independent check of the algorithm.
std::string hex(const std::string& inhalt) {
    Pruefsumme p = pruefsumme_beginnen();
    pruefsumme_hinzufuegen(p, reinterpret_cast<const unsigned char*>(inhalt.data()), inhalt.size());
    return pruefsumme_hex(p);
}

// The same seed gives the same bytes on each call. Random bytes hardly compress, so an archive
// made from them stays about as large as its content.
std::string zufall(std::size_t laenge, unsigned saat) {
    std::mt19937 gen(saat);
    std::string s(laenge, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

class WerkzeugeHolen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new test::Testserver;
        const std::string fehler = test::server_starten(*server);
        ASSERT_EQ(fehler, "");
    }
    static void TearDownTestSuite() {
        test::server_beenden(*server);
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // Without a running server the test stops here instead of failing later with a misleading
        // download error.
        ASSERT_NE(server->port, 0);
        daten = test::neuer_ordner("daten");
        test::protokoll_leeren(*server);
    }
    void TearDown() override {
        fs::remove_all(daten);
        // The proxy test sets these for the whole process; left in place, they would send the
        // downloads of later tests through a proxy.
        for (const char* n : {"ALL_PROXY", "HTTPS_PROXY", "https_proxy", "NO_PROXY"}) unsetenv(n);
    }

    // Puts `inhalt` on the server as `datei` and describes it as a package.
    Paket paket(const std::string& bezeichnung, const std::string& datei, const std::string& inhalt,
                std::vector<std::string> dateien, Archivart art, const std::string& weg = "/datei/") {
        test::datei_ablegen(*server, datei, inhalt);
        // Has to be worked out before `dateien` is moved from below. Without an archive it is the
        // label up to the first blank, so "yt-dlp 1.0" gives "yt-dlp"; otherwise it is the first
        // wanted file, such as "ffmpeg".
        const std::string pruef = dateien.empty() ? bezeichnung.substr(0, bezeichnung.find(' '))
                                                  : dateien.front();
        return Paket{bezeichnung, test::adresse(*server, weg + datei), hex(inhalt),
                     std::move(dateien), pruef, art};
    }
    Paket einfach(const std::string& inhalt, const std::string& weg = "/datei/") {
        return paket("yt-dlp 1.0", "yt-dlp_linux", inhalt, {}, Archivart::Keins, weg);
    }
    // The order matters: tests change `pakete[1]` as the ffmpeg package and expect yt-dlp to be
    // finished before it and deno to come after it.
    std::vector<Paket> drei() {
        return {einfach("#!/bin/sh\necho yt-dlp\n" + zufall(40000, 1)),
                paket("ffmpeg 9.0.2", "ffmpeg.tar.xz",
                      test::tar_xz_bauen({{"ffmpeg-9.0/bin/ffmpeg", "FFMPEG" + zufall(300000, 2)},
                                          {"ffmpeg-9.0/bin/ffprobe", "FFPROBE"},
                                          {"ffmpeg-9.0/doc/x.html", "doc"}}),
                      {"ffmpeg", "ffprobe"}, Archivart::TarXz),
                paket("deno 2.9.8", "deno.zip", test::zip_bauen({{"deno", "DENO" + zufall(5000, 3)}}),
                      {"deno"}, Archivart::Zip)};
    }

    // Drops the events of the previous call first, so `ereignisse` describes just the latest run.
    // Without `eigene_ca` no authority is passed and the test server's certificate cannot be
    // verified.
    Status holen(const std::vector<Paket>& pakete, bool eigene_ca = true) {
        ereignisse.clear();
        return werkzeuge_holen(daten, pakete,
                               eigene_ca ? std::optional(server->ca) : std::nullopt,
                               [this](const std::string& p, std::uint64_t b, std::uint64_t g) {
                                   ereignisse.emplace_back(p, b, g);
                               });
    }
    fs::path werkzeug(const std::string& name) { return werkzeugordner(daten) / name; }
    // Sorted because directory iteration has no fixed order. The iterator throws if the folder
    // does not exist, so expecting an empty list also expects that the folder was created.
    std::vector<std::string> ordnerinhalt() {
        std::vector<std::string> namen;
        for (const auto& e : fs::directory_iterator(werkzeugordner(daten)))
            namen.push_back(e.path().filename().string());
        std::sort(namen.begin(), namen.end());
        return namen;
    }
    // Returns the paths of the GET lines in log order, "GET /datei/x" becoming "/datei/x". CONNECT
    // lines from the proxy are left out.
    std::vector<std::string> anfragen() {
        std::vector<std::string> z;
        for (const auto& zeile : test::protokoll(*server))
            if (zeile.starts_with("GET ")) z.push_back(zeile.substr(4));
        return z;
    }

    static test::Testserver* server;
    fs::path daten;
    std::vector<Ereignis> ereignisse;
};

test::Testserver* WerkzeugeHolen::server = nullptr;

TEST_F(WerkzeugeHolen, FrischeEinrichtungUndZweiterLaufOhneAnfrage) {
    const auto pakete = drei();
    // The streamed part is evaluated just on failure. It then runs the download a second time to
    // get an error text, which may differ from the first one.
    ASSERT_TRUE(holen(pakete)) << holen(pakete).fehler;

    EXPECT_EQ(ordnerinhalt(), (std::vector<std::string>{"deno", "ffmpeg", "ffprobe", "yt-dlp"}));
    EXPECT_EQ(test::datei_lesen(werkzeug("yt-dlp")).substr(0, 9), "#!/bin/sh");
    EXPECT_EQ(test::datei_lesen(werkzeug("ffmpeg")).substr(0, 6), "FFMPEG");
    EXPECT_EQ(test::datei_lesen(werkzeug("ffprobe")), "FFPROBE");
    EXPECT_EQ(test::datei_lesen(werkzeug("deno")).substr(0, 4), "DENO");
    for (const char* n : {"yt-dlp", "ffmpeg", "ffprobe", "deno"})
        EXPECT_EQ(fs::status(werkzeug(n)).permissions(), fs::perms(0755)) << n;
    // Small packages: only the marks before unpacking.
    EXPECT_EQ(ereignisse, (std::vector<Ereignis>{{"ffmpeg 9.0.2", 0, 0}, {"deno 2.9.8", 0, 0}}));
    EXPECT_EQ(anfragen().size(), 3u);

    test::protokoll_leeren(*server);
    ASSERT_TRUE(holen(pakete));
    // The finished files alone decide that nothing is to be done; the server is not asked.
    EXPECT_TRUE(anfragen().empty());
    EXPECT_TRUE(ereignisse.empty());
    EXPECT_EQ(ordnerinhalt().size(), 4u);
}

TEST_F(WerkzeugeHolen, AnfrageFehlerBeruehrenKeineDatei) {
    const std::string inhalt = "inhalt";
    struct Fall {
        std::string weg;
        std::string im_text;
    };
    // Eleven redirects are one more than the ten that are followed at the end of this test. The
    // third route leads from HTTPS to plain HTTP, which is refused even as a redirect target.
    const std::vector<Fall> faelle = {
        {"/fehlt/", "404"},
        {"/umleitung/11/datei/", "redirect"},
        {"/zu_http/datei/", "http"},
    };
    for (const Fall& f : faelle) {
        const Paket p = einfach(inhalt, f.weg);
        const Status s = holen({p});
        ASSERT_FALSE(s) << f.weg;
        EXPECT_TRUE(s.fehler.starts_with("yt-dlp 1.0: Download fehlgeschlagen (")) << s.fehler;
        EXPECT_TRUE(s.fehler.ends_with(")")) << s.fehler;
        EXPECT_NE(s.fehler.find(f.im_text), std::string::npos) << s.fehler;
        EXPECT_TRUE(ordnerinhalt().empty()) << f.weg;
        EXPECT_TRUE(ereignisse.empty());
    }
    // Not even the first request goes out without TLS.
    Paket klar = einfach(inhalt);
    // Replaces the five letters of "https" and keeps host, port and path, so the scheme is the
    // sole difference from a working package.
    klar.quelle.replace(0, 5, "http");
    const Status s = holen({klar});
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.fehler.starts_with("yt-dlp 1.0: Download fehlgeschlagen (")) << s.fehler;
    EXPECT_TRUE(ordnerinhalt().empty());

    // Ten redirects are still followed.
    ASSERT_TRUE(holen({einfach(inhalt, "/umleitung/10/datei/")}));
    EXPECT_EQ(test::datei_lesen(werkzeug("yt-dlp")), inhalt);
}

TEST_F(WerkzeugeHolen, FremdeZertifikateWerdenAbgelehnt) {
    // The system's roots do not know the test authority.
    const Status s = holen({einfach("x")}, false);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.fehler.starts_with("yt-dlp 1.0: Download fehlgeschlagen (")) << s.fehler;
    EXPECT_TRUE(ordnerinhalt().empty());
}

TEST_F(WerkzeugeHolen, AbgebrochenerKoerperBleibtLiegen) {
    const std::string inhalt = zufall(3 * MIB, 4);
    const Status s = holen({einfach(inhalt, "/kurz/")});
    ASSERT_FALSE(s);
    // The wording differs from "Download fehlgeschlagen" because the answer had already begun when
    // the connection broke.
    EXPECT_TRUE(s.fehler.starts_with("yt-dlp 1.0: abgebrochen (")) << s.fehler;
    EXPECT_EQ(ordnerinhalt(), (std::vector<std::string>{"yt-dlp.download"}));
    const std::string teil = test::datei_lesen(werkzeug("yt-dlp.download"));
    EXPECT_LT(teil.size(), inhalt.size());
    // What did arrive is an exact beginning of the content, with no gap and no foreign bytes.
    EXPECT_EQ(teil, inhalt.substr(0, teil.size()));

    // The next attempt empties it and writes it anew.
    ASSERT_TRUE(holen({einfach(inhalt)}));
    // The digest covers the full content, so appending to the old part instead of starting over
    // would fail the check.
    EXPECT_EQ(test::datei_lesen(werkzeug("yt-dlp")), inhalt);
    EXPECT_EQ(ordnerinhalt(), (std::vector<std::string>{"yt-dlp"}));
}

TEST_F(WerkzeugeHolen, PruefsummeFalschOderGrossgeschrieben) {
    Paket p = einfach("richtig");
    std::string gross = p.sha256;
    std::transform(gross.begin(), gross.end(), gross.begin(), ::toupper);
    // The second value is the correct digest in capitals. It is refused as well, so the comparison
    // is letter for letter and digests in the table must be lower case.
    for (const std::string& summe : {hex("anders"), gross}) {
        p.sha256 = summe;
        const Status s = holen({p});
        ASSERT_FALSE(s);
        EXPECT_EQ(s.fehler, "yt-dlp 1.0: Prüfsumme stimmt nicht – Download beschädigt oder verändert.");
        // Unlike a broken-off download, a complete file with the wrong digest is deleted.
        EXPECT_TRUE(ordnerinhalt().empty());
    }
}

TEST_F(WerkzeugeHolen, ArchivFehlerLoeschenDasPaket) {
    auto kaputt = test::zip_bauen({{"deno", "MARKE-deno"}}, true);
    // Alters one content byte inside the zip. The package digest is computed afterwards from the
    // altered bytes, so the download passes and the error first shows on unpacking.
    kaputt[kaputt.find("MARKE")] = 'X';
    struct Fall {
        std::string name, inhalt, text;
        std::vector<std::string> bleibt;
    };
    // In all three cases the downloaded package is gone afterwards. Just the checksum case leaves
    // something, the member that was already being written.
    const std::vector<Fall> faelle = {
        {"kaputt.zip", std::string(3000, 'k'), "Zip kaputt: ", {}},
        {"crc.zip", kaputt, "", {"deno.neu"}},
        {"ohne.zip", test::zip_bauen({{"andere", "A"}}), "Im Paket fehlte: deno", {}},
    };
    for (const Fall& f : faelle) {
        // Otherwise the `deno.neu` of one case would turn up in the listing of the next.
        fs::remove_all(werkzeugordner(daten));
        const Status s = holen({paket("deno 2.9.8", f.name, f.inhalt, {"deno"}, Archivart::Zip)});
        ASSERT_FALSE(s) << f.name;
        EXPECT_TRUE(s.fehler.starts_with(f.text)) << s.fehler;
        EXPECT_FALSE(s.fehler.empty());
        EXPECT_EQ(ordnerinhalt(), f.bleibt) << f.name;
        EXPECT_EQ(ereignisse, (std::vector<Ereignis>{{"deno 2.9.8", 0, 0}})) << f.name;
    }
}

TEST_F(WerkzeugeHolen, HalbEntpacktWirdErneutGeholt) {
    auto pakete = drei();
    // Also creates the tool folder above it. Moving ffprobe into place then fails, and since
    // ffmpeg would follow it, ffmpeg stays absent.
    fs::create_directories(werkzeug("ffprobe"));  // a folder where a file goes
    Status s = holen(pakete);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.fehler, std::error_code(EISDIR, std::generic_category()).message());
    EXPECT_TRUE(fs::exists(werkzeug("yt-dlp")));
    EXPECT_FALSE(fs::exists(werkzeug("ffmpeg")));
    EXPECT_FALSE(fs::exists(werkzeug("ffmpeg.download")));
    // The first error ends the run, so deno was not reached.
    EXPECT_FALSE(fs::exists(werkzeug("deno")));

    fs::remove(werkzeug("ffprobe"));
    test::protokoll_leeren(*server);
    ASSERT_TRUE(holen(pakete)) << holen(pakete).fehler;
    const auto a = anfragen();
    // yt-dlp is skipped because its file is there. The missing ffmpeg causes its whole archive to
    // be fetched again, and deno follows.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], "/datei/ffmpeg.tar.xz");
    EXPECT_EQ(test::datei_lesen(werkzeug("ffprobe")), "FFPROBE");
    EXPECT_TRUE(fs::is_regular_file(werkzeug("ffmpeg")));
    EXPECT_TRUE(fs::is_regular_file(werkzeug("deno")));
}

TEST_F(WerkzeugeHolen, FehlerBeimZweitenPaketBeendetDenLauf) {
    auto pakete = drei();
    pakete[1].quelle = test::adresse(*server, "/fehlt/ffmpeg.tar.xz");
    const Status s = holen(pakete);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.fehler.starts_with("ffmpeg 9.0.2: Download fehlgeschlagen (")) << s.fehler;
    EXPECT_EQ(ordnerinhalt(), (std::vector<std::string>{"yt-dlp"}));
    // Packages are fetched one after another, and no request for deno goes out after the failure.
    EXPECT_EQ(anfragen(), (std::vector<std::string>{"/datei/yt-dlp_linux", "/fehlt/ffmpeg.tar.xz"}));
}

TEST_F(WerkzeugeHolen, EreignisTakt) {
    struct Fall {
        std::string weg;
        std::uint64_t laenge;
        std::vector<std::uint64_t> bytes;  // of the progress events
        std::uint64_t gesamt;
    };
    // The values fit this rule: after each full MiB and at the end, an event is sent if more than
    // 1 MiB has come since the last one. For 5 MiB + 7 that means 2 MiB, 4 MiB, nothing at 5 MiB
    // (a gap of exactly 1 MiB), then the end with a gap of 1 MiB + 7. Hence 3 MiB ends without a
    // final event, and a length the server does not announce is reported as 0.
    const std::vector<Fall> faelle = {
        {"/datei/", MIB, {}, MIB},
        {"/datei/", MIB + 1, {MIB + 1}, MIB + 1},
        {"/datei/", 3 * MIB, {2 * MIB}, 3 * MIB},
        {"/datei/", 5 * MIB + 7, {2 * MIB, 4 * MIB, 5 * MIB + 7}, 5 * MIB + 7},
        {"/ohne_laenge/", 3 * MIB, {2 * MIB}, 0},
    };
    for (const Fall& f : faelle) {
        // A yt-dlp left from the previous case would count as installed, and no download would
        // take place.
        fs::remove_all(werkzeugordner(daten));
        const std::string inhalt = zufall(f.laenge, 5);
        ASSERT_TRUE(holen({einfach(inhalt, f.weg)})) << f.weg << f.laenge;
        std::vector<Ereignis> erwartet;
        for (auto b : f.bytes) erwartet.emplace_back("yt-dlp 1.0", b, f.gesamt);
        EXPECT_EQ(ereignisse, erwartet) << f.weg << f.laenge;
        EXPECT_EQ(test::datei_lesen(werkzeug("yt-dlp")), inhalt);
    }
}

TEST_F(WerkzeugeHolen, GzipKoerperWirdEntpackt) {
    // Compresses well, so the announced size is far below the decoded bytes.
    const std::string inhalt(3 * MIB, 'g');
    ASSERT_TRUE(holen({einfach(inhalt, "/gzip/")}));
    EXPECT_EQ(test::datei_lesen(werkzeug("yt-dlp")), inhalt);
    ASSERT_EQ(ereignisse.size(), 1u);
    // Progress counts decoded bytes while the total is the announced, compressed size, so the byte
    // count can exceed the total. The digest is likewise taken over the decoded content.
    EXPECT_EQ(std::get<1>(ereignisse[0]), 2 * MIB);
    EXPECT_LT(std::get<2>(ereignisse[0]), MIB);
}

TEST_F(WerkzeugeHolen, ProxyAusDerUmgebung) {
    const std::string proxy = "http://127.0.0.1:" + std::to_string(server->proxyport);
    const std::string ziel = "CONNECT 127.0.0.1:" + std::to_string(server->port);
    // Counts the log lines equal to the tunnel request for this server; one download through the
    // proxy makes one.
    auto durch_proxy = [&] {
        const auto z = test::protokoll(*server);
        return std::count(z.begin(), z.end(), ziel);
    };

    // An unusable first variable is passed over for the next one.
    setenv("ALL_PROXY", "ftp://nirgends", 1);
    setenv("https_proxy", proxy.c_str(), 1);
    ASSERT_TRUE(holen({einfach("ueber den proxy")})) << holen({einfach("x")}).fehler;
    EXPECT_EQ(durch_proxy(), 1);
    EXPECT_EQ(test::datei_lesen(werkzeug("yt-dlp")), "ueber den proxy");

    // NO_PROXY names the host: straight there.
    fs::remove_all(werkzeugordner(daten));
    test::protokoll_leeren(*server);
    setenv("NO_PROXY", "127.0.0.1", 1);
    ASSERT_TRUE(holen({einfach("direkt")}));
    EXPECT_EQ(durch_proxy(), 0);
    EXPECT_EQ(anfragen().size(), 1u);

    // A proxy that is not there fails the request.
    fs::remove_all(werkzeugordner(daten));
    unsetenv("NO_PROXY");
    // `https_proxy` still names the working proxy. A well-formed address in `ALL_PROXY` wins
    // nevertheless, and failing to connect to it does not lead on to the next variable.
    setenv("ALL_PROXY", "http://127.0.0.1:1", 1);
    const Status s = holen({einfach("x")});
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.fehler.starts_with("yt-dlp 1.0: Download fehlgeschlagen (")) << s.fehler;
}

TEST_F(WerkzeugeHolen, WerkzeugordnerNichtAnlegbar) {
    // A plain file takes the place of the tool folder, so creating it fails before any request is
    // sent.
    std::ofstream(daten / "werkzeuge") << "eine Datei";
    const Status s = holen(drei());
    ASSERT_FALSE(s);
    EXPECT_FALSE(s.fehler.empty());
    EXPECT_TRUE(anfragen().empty());
}

}  // namespace
}  // namespace zuvo
