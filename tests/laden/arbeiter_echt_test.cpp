// The worker against Debian's real yt-dlp and ffmpeg, on a DASH clip (separate
// video and audio) served from 127.0.0.1 behind a page that yt-dlp's generic
// extractor reads: title, thumbnail and the date from Last-Modified.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <regex>

#include "lade_hilfe.h"
#include "laden/arbeiter.h"
#include "main/befehlskoerper.h"
#include "system/prozess.h"

namespace zuvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The id ties three places together: it names the served page, the wrapper cuts it out of the
// watch address, and it stands in the brackets of the finished file's name. The name expected in
// DreiQualitaeten spells it out literally, so a change here has to be made there too.
constexpr const char* video_id = "AbCdEfGhIjK";

// Serves www/; every segment request waits as long as www/verzoegerung says.
constexpr const char* server_skript = R"PY(
import http.server, functools, os, sys, time
www = sys.argv[1]
class H(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path.endswith(".m4s"):
            try: time.sleep(float(open(os.path.join(www, "verzoegerung")).read()))
            except OSError: pass
        super().do_GET()
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(H, directory=www))
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

// Runs a helper program to its end. A failed start or a non-zero exit is recorded with EXPECT, so
// the test goes on with an empty Lauf instead of reading through a missing result.
system::Lauf ausfuehren(std::vector<std::string> argumente) {
    auto lauf = system::ausfuehren_und_sammeln({std::move(argumente), std::nullopt, true});
    EXPECT_TRUE(lauf) << lauf.fehler;
    EXPECT_EQ(lauf ? lauf->code : -1, 0) << (lauf ? lauf->fehler : "");
    return lauf ? *lauf : system::Lauf{};
}

// Builds a small site for each test: ffmpeg makes the clip, Python serves it and a wrapper sends
// yt-dlp to it. The order in SetUp matters, because the page and the wrapper both contain the
// port, which is known only once the server runs.
struct LadenEchtesYtDlp : test::LadeUmgebung {
    system::Prozess server;
    fs::path www;

    void SetUp() override {
        LadeUmgebung::SetUp();
        www = daten / "www";
        fs::create_directories(www);
        // Two seconds of test picture and tone in segments of one second. The two adaptation sets
        // keep video and audio apart, so a finished file with both proves that the worker's yt-dlp
        // really merged them.
        ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=440", "-t", "2", "-map", "0:v", "-map", "1:a", "-c:v",
                    "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "dash", "-seg_duration", "1",
                    "-adaptation_sets", "id=0,streams=v id=1,streams=a", (www / "manifest.mpd").string()});
        ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v",
                    "1", (www / "bild.jpg").string()});

        // The script binds port 0, so the system picks a free one and parallel runs do not
        // collide.
        auto s = system::prozess_starten({{"/usr/bin/python3", "-c", server_skript, www.string()}, std::nullopt, true});
        ASSERT_TRUE(s) << s.fehler;
        server = *s;
        // The port is printed after the socket has been bound and is listening, so reading this
        // line also waits until the server can be reached. Requests made from here on need no
        // retry.
        system::Zeilenleser leser{server.ausgabe};
        auto port = system::zeile_lesen(leser);
        ASSERT_TRUE(port);
        const std::string basis = "http://127.0.0.1:" + *port + "/";

        const fs::path seite = www / (std::string(video_id) + ".html");
        // The manifest is given relative to the page, the thumbnail as a full address with the
        // port just read. The title in og:title is the one that returns in the expected file name.
        test::datei(seite, "<!DOCTYPE html><html><head><title>Ein Testclip</title>"
                           "<meta property=\"og:title\" content=\"Ein Testclip\">"
                           "<meta property=\"og:image\" content=\"" + basis + "bild.jpg\"></head><body>"
                           "<video id=\"v\"></video><script>var player = videojs('v');"
                           "player.src({\"src\": \"manifest.mpd\", \"type\": \"application/dash+xml\"});"
                           "</script></body></html>");
        // Last-Modified of the page becomes the upload date: 2021-03-04.
        const utimbuf zeit{1614859200, 1614859200};
        // Setting the time has to follow the writing of the page, which would otherwise set it to
        // now. The value is noon UTC, so a time zone shift of a few hours still gives the same
        // day.
        ASSERT_EQ(::utime(seite.c_str(), &zeit), 0);

        // Only the watch page is mapped to our server; every other argument
        // reaches the real yt-dlp unchanged.
        const fs::path wrapper = daten / "werkzeuge" / "yt-dlp";
        // The loop rotates the arguments: each pass takes the first one off and appends it,
        // rewritten or not, at the end, so after a full pass the order is the old one. An address
        // ending in v=AbCdEfGhIjK becomes the server's AbCdEfGhIjK.html. The exec replaces the
        // shell, so yt-dlp keeps the pid and process group that the worker started.
        test::datei(wrapper, "#!/bin/sh\n"
                             "for a do shift\n"
                             "  case \"$a\" in https://www.youtube.com/watch\\?v=*) a=\"" + basis +
                                 "${a#*v=}.html\";; esac\n"
                             "  set -- \"$@\" \"$a\"\n"
                             "done\n"
                             "exec /usr/bin/yt-dlp \"$@\"\n");
        ::chmod(wrapper.c_str(), 0755);
        // The name is removed first because create_symlink throws when it already exists. The
        // worker passes this folder as the ffmpeg location, so yt-dlp finds the real tools through
        // the links.
        for (const char* name : {"ffmpeg", "ffprobe"}) {
            fs::remove(daten / "werkzeuge" / name);
            fs::create_symlink(std::string("/usr/bin/") + name, daten / "werkzeuge" / name);
        }
    }
    // The server goes last, so it still answers while the base fixture is torn down.
    void TearDown() override {
        LadeUmgebung::TearDown();
        system::prozess_toeten(server);
        (void)system::prozess_warten(server);
        (void)system::prozess_ernten(server);
    }

    // codec_type per stream, "bild" for an embedded picture.
    std::vector<std::string> stroeme(const fs::path& datei) {
        // Prints one line per stream, the type and the picture flag separated by a comma, such as
        // "audio,0" or "video,1".
        auto lauf = ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                "stream=codec_type:stream_disposition=attached_pic", "-of", "csv=p=0", datei.string()});
        std::vector<std::string> arten;
        std::istringstream ein(lauf.ausgabe);
        for (std::string zeile; std::getline(ein, zeile);) {
            // Containers store a cover differently: as an attachment or as a video stream with the
            // picture flag set. Both become "bild"; otherwise the flag is cut off, so "video,0"
            // becomes "video".
            if (zeile.starts_with("attachment") || zeile == "video,1") zeile = "bild";
            else zeile = zeile.substr(0, zeile.find(','));
            arten.push_back(zeile);
        }
        // Stream order depends on the container, so the kinds are sorted; the expected lists have
        // to be alphabetical for the same reason.
        std::sort(arten.begin(), arten.end());
        return arten;
    }
};

// Sends one job per quality through the whole worker and checks name, folder, streams and progress
// of the result.
TEST_F(LadenEchtesYtDlp, DreiQualitaeten) {
    struct Fall {
        std::string qualitaet, endung;
        std::vector<std::string> stroeme;
    };
    const Fall faelle[] = {
        {"beste", "mkv", {"audio", "bild", "video"}},
        {"schnitt", "mp4", {"audio", "bild", "video"}},
        {"ton", "m4a", {"audio", "bild"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.qualitaet);
        z->einst.qualitaet = f.qualitaet;
        // A target of its own per quality keeps the folder listing below exact, with no files from
        // the round before.
        z->einst.ziel = (daten / ("ziel-" + f.qualitaet)).string();
        {
            // The worker's thread adds to the events, so they are cleared under the lock. Left in
            // place, the progress of an earlier quality could satisfy the check at the end of this
            // round.
            std::lock_guard l(sperre);
            ereignisse.clear();
        }
        Auftrag a;
        a.id = video_id;
        a.titel = "Ein Testclip";
        starten({a});
        ende_abwarten();

        const auto liste = auftraege();
        const Auftrag& fertig = liste.back();
        ASSERT_EQ(fertig.stand, "fertig") << fertig.info;
        const fs::path erwartet = fs::path(z->einst.ziel) / ("2021-03-04 Ein Testclip [AbCdEfGhIjK]." + f.endung);
        EXPECT_EQ(fertig.datei, erwartet.string());
        ASSERT_TRUE(fs::is_regular_file(erwartet));
        EXPECT_EQ(stroeme(erwartet), f.stroeme);
        std::vector<std::string> im_ordner;
        for (const auto& e : fs::directory_iterator(z->einst.ziel)) im_ordner.push_back(e.path().filename());
        // Comparing the whole listing also proves that no partial file, separate stream or loose
        // thumbnail is left beside the result.
        EXPECT_EQ(im_ordner, std::vector<std::string>{erwartet.filename()});

        // Progress came from the real "ZUVO|" lines: a value with a speed.
        const std::regex tempo(R"(^[0-9.]+[KMG]?i?B/s( · noch .+)?$)");
        // One matching update is enough: how many get through the 250 ms throttle depends on the
        // speed of the machine.
        bool fortschritt = false;
        for (const auto& l : alle_ereignisse())
            if (l.back().stand == "laedt" && l.back().prozent > 0 && std::regex_match(l.back().info, tempo))
                fortschritt = true;
        EXPECT_TRUE(fortschritt);
    }
}

TEST_F(LadenEchtesYtDlp, StoppToetetDenLaufendenDownload) {
    // A minute per segment request keeps yt-dlp in the download for far longer than the test
    // needs, so the stop meets it at work.
    test::datei(www / "verzoegerung", "60");
    Auftrag a;
    a.id = video_id;
    starten({a});
    pid_t gruppe = -1;
    // The worker stores the process some time after the start, so it is polled under the lock that
    // guards it. The pid doubles as the process group's number, which the negative argument to
    // kill below relies on.
    ASSERT_TRUE(warten_bis([&] {
        std::lock_guard l(z->arbeit->sperre);
        if (z->arbeit->prozess) gruppe = z->arbeit->prozess->prozess.pid;
        return gruppe > 0;
    }));
    std::this_thread::sleep_for(1s);  // into the download, which now waits for its first segment
    // Signal 0 delivers nothing and just asks whether the group exists. Without this check the
    // ESRCH after the stop could come from a group that had ended by itself.
    ASSERT_EQ(::kill(-gruppe, 0), 0);

    ASSERT_TRUE(befehl_stoppen(*z));
    ende_abwarten();
    EXPECT_EQ(auftraege()[0].stand, "abgebrochen");
    // Nothing of yt-dlp's process group is left: no yt-dlp, no ffmpeg.
    EXPECT_TRUE(warten_bis([&] { return ::kill(-gruppe, 0) != 0 && errno == ESRCH; }, 10s));
    // Partial files and the thumbnail may stay (the next run resumes), but no finished file.
    for (const auto& e : fs::directory_iterator(z->einst.ziel)) {
        const std::string endung = e.path().extension().string();
        EXPECT_TRUE(endung != ".mkv" && endung != ".mp4" && endung != ".m4a") << "finished: " << e.path();
    }
}

}  // namespace
}  // namespace zuvo
