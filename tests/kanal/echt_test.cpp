// yt_dlp_json against Debian's real yt-dlp, on pages served from 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kanal/yt_dlp.h"
#include "system/prozess.h"

namespace zuvo::kanal {
namespace {

// The stream is a temporary that closes at the end of the statement, so the server or the shell
// sees the finished file.
void datei(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Each test gets its own data folder and its own HTTP server process. SetUp returns only once the
// port is known, so basis is a usable address when the test body starts.
struct KanalEchtesYtDlp : ::testing::Test {
    std::filesystem::path daten = std::filesystem::temp_directory_path() / ("zuvo-kanal-echt-" + std::to_string(::getpid()));
    system::Prozess server;
    std::string basis;

    void SetUp() override {
        std::filesystem::remove_all(daten);
        const auto wrapper = daten / "werkzeuge" / "yt-dlp";
        // yt_dlp_json is given just the data folder, so the installed program is made reachable
        // from there. exec replaces the shell, so the exit code and any signal belong to yt-dlp
        // itself.
        datei(wrapper, "#!/bin/sh\nexec /usr/bin/yt-dlp \"$@\"\n");
        ::chmod(wrapper.c_str(), 0755);
        // The content is no real video; the test relies on the file name, from which both id and
        // title become "clip".
        datei(daten / "www" / "clip.mp4", std::string(4096, 'x'));
        // A server on a free port of 127.0.0.1 that names the port on its first line.
        auto s = system::prozess_starten({{"/usr/bin/python3", "-c",
                                           "import http.server,functools,sys\n"
                                           "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
                                           "h.log_message=lambda *a:None\n"
                                           "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),h)\n"
                                           "print(s.server_address[1],flush=True)\ns.serve_forever()\n",
                                           (daten / "www").string()},
                                          std::nullopt, true});
        ASSERT_TRUE(s) << s.fehler;
        server = *s;
        system::Zeilenleser leser{server.ausgabe};
        // Waits for the server's first line. It is printed after the socket is bound and
        // listening, so requests may follow at once, and port 0 had the system pick a free port.
        auto port = system::zeile_lesen(leser);
        ASSERT_TRUE(port);
        basis = "http://127.0.0.1:" + *port + "/";
    }
    void TearDown() override {
        // serve_forever does not return by itself, so the kill must come before waiting. The
        // folder goes last, when nothing serves from it any more.
        system::prozess_toeten(server);
        (void)system::prozess_warten(server);
        (void)system::prozess_ernten(server);
        std::filesystem::remove_all(daten);
    }
};

TEST_F(KanalEchtesYtDlp, DirekteMediendateiGibtDasDokument) {
    auto d = yt_dlp_json(daten, {"--playlist-items", "1"}, basis + "clip.mp4");
    ASSERT_TRUE(d) << d.fehler;
    // These views point into the document held by d, which therefore has to stay alive until the
    // comparisons. get returns an error code, so false means the field was read.
    std::string_view id, titel;
    ASSERT_FALSE(d->wurzel["id"].get(id));
    ASSERT_FALSE(d->wurzel["title"].get(titel));
    EXPECT_EQ(id, "clip");
    EXPECT_EQ(titel, "clip");
}

TEST_F(KanalEchtesYtDlp, FehlendeSeiteGibtDieVerkuerzteFehlerzeile) {
    auto d = yt_dlp_json(daten, {}, basis + "fehlt.html");
    // Only the two ends of the message are compared. rfind with position 0 matches solely at the
    // start, and the middle stays open because it depends on yt-dlp's wording.
    ASSERT_FALSE(d);
    // yt-dlp's "ERROR: [generic] " is gone, the long line cut to 220 characters and " …".
    EXPECT_EQ(d.fehler.rfind("None: Unable to download webpage: HTTP Error 404", 0), 0u) << d.fehler;
    EXPECT_TRUE(d.fehler.ends_with(" \u2026")) << d.fehler;
}

}  // namespace
}  // namespace zuvo::kanal
