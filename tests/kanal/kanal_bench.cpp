// The work of a channel listing after yt-dlp has answered (parse, convert,
// merge, cache write), and serving the cache (read, reply text, as the channel
// command does), each side by side with python3's json.loads of the same
// documents. Best of several runs.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "kanal/abruf.h"
#include "kanal/cache.h"
#include "kanal/kanal_json.h"
#include "system/prozess.h"

using namespace zuvo;
using namespace zuvo::kanal;

namespace {

// Serves as the prefix of the keys under which the answers are stored and as the address checked
// when the cache is read, so all uses must agree.
const std::string A = "https://www.youtube.com/@bench";
const std::string KID = "UCabcdefghijklmnopqrstuv";

// Writes n in base 64 with the lowest digit first, padded with "A" to 11 characters: 65 is 1 +
// 1*64 and gives "BBAAAAAAAAA". Different numbers therefore give different ids of the length a
// video needs. n must not be negative, as it indexes the alphabet.
std::string video_id(int n) {
    static const char z[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string id(11, 'a');
    for (int i = 0; i < 11; ++i, n /= 64) id[static_cast<std::size_t>(i)] = z[n % 64];
    return id;
}

// A flat tab listing shaped like yt-dlp's: a timestamp but no upload_date, a
// thumbnails array per entry.
std::string reiter(int von, int bis, const char* name) {
    // Covers von up to but not including bis, so neighbouring ranges share no id.
    std::string t = R"({"id":")" + KID + R"(","channel":"Bench \u00c4","channel_id":")" + KID +
                    R"(","title":"Bench - )" + name + R"(","uploader":"Bench","_type":"playlist","entries":[)";
    for (int n = von; n < bis; ++n) {
        const std::string id = video_id(n);
        if (n > von) t += ",";
        // The title has a non-ASCII dash and escaped quotes, so the parser has to decode strings
        // and cannot just copy them. Durations run from 60 to 3059 and are written with .0, which
        // makes them JSON doubles.
        t += R"({"_type":"url","ie_key":"Youtube","id":")" + id + R"(","url":"https://www.youtube.com/watch?v=)" + id +
             R"(","title":"Video Nummer )" + std::to_string(n) + R"( – über \"alles\"","description":null,"duration":)" +
             std::to_string(60 + n % 3000) + R"(.0,"channel_id":null,"channel":null,"channel_url":null,"uploader":null,)"
             R"("thumbnails":[)";
        const char* groessen[] = {R"("height":94,"width":168)", R"("height":110,"width":196)",
                                  R"("height":138,"width":246)", R"("height":188,"width":336)"};
        // Four thumbnails per entry add bulk that the parser must get through, as in a real
        // answer.
        for (int i = 0; i < 4; ++i)
            t += std::string(i ? "," : "") + R"({"url":"https://i.ytimg.com/vi/)" + id +
                 R"(/hqdefault.jpg?sqp=-oaymwEbCKgBEF5IVfKriqkDDggBFQAAiEIYAXABwAEG&rs=AOn4CLB)" + id + R"(",)" + groessen[i] + "}";
        // The long long factor makes the sum 64 bits wide; n = 19999 gives 1671996400.
        t += R"(],"timestamp":)" + std::to_string(1600000000 + n * 3600LL) +
             R"(,"release_timestamp":null,"availability":null,"view_count":)" + std::to_string(n * 17) +
             R"(,"live_status":null,"channel_is_verified":null,"__x_forwarded_for_ip":null})";
    }
    return t + R"(],"extractor_key":"YoutubeTab","extractor":"youtube:tab","epoch":1706659200})";
}

std::string playlists(int anzahl) {
    // The ids start with PL, which the conversion requires before it accepts an entry as a
    // playlist.
    std::string t = R"({"id":")" + KID + R"(","title":"Bench - Playlists","_type":"playlist","entries":[)";
    for (int n = 0; n < anzahl; ++n)
        t += std::string(n ? "," : "") + R"({"_type":"url","ie_key":"YoutubeTab","id":"PL)" + video_id(n) +
             R"(","url":"https://www.youtube.com/playlist?list=PL)" + video_id(n) + R"(","title":"Liste )" +
             std::to_string(n) + R"(","thumbnails":[{"url":"https://i.ytimg.com/x.jpg","height":94,"width":168}]})";
    return t + "]}";
}

// Returns the fastest run in milliseconds, since disturbances by other processes can only lengthen
// a run. The steady clock is unaffected by changes to the system time. laeufe must be at least 1,
// or the start value 1e300 comes back.
double bestes_ms(const std::function<void()>& arbeit, int laeufe) {
    double best = 1e300;
    for (int i = 0; i < laeufe; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        arbeit();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Times json.loads inside the Python process. The files are read before the clock starts, so
// neither starting the interpreter nor disk access counts. The first argument is the number of
// runs and the rest are the files; the best time is printed in milliseconds.
double python_ms(const std::vector<std::filesystem::path>& dateien, int laeufe) {
    std::vector<std::string> arg = {"/usr/bin/python3", "-c",
                                    "import json,sys,time\n"
                                    "t=[open(p,'rb').read() for p in sys.argv[2:]]\n"
                                    "b=1e300\n"
                                    "for _ in range(int(sys.argv[1])):\n"
                                    " s=time.perf_counter()\n"
                                    " for x in t: json.loads(x)\n"
                                    " b=min(b,time.perf_counter()-s)\n"
                                    "print(b*1000)\n",
                                    std::to_string(laeufe)};
    for (const auto& d : dateien) arg.push_back(d.string());
    auto lauf = system::ausfuehren_und_sammeln({arg, std::nullopt, true});
    // -1 marks a failed run. It is printed like a time and makes the ratio negative, which shows
    // in the report.
    if (!lauf || lauf->code != 0) return -1;
    return std::stod(lauf->ausgabe);
}

void schreiben(const std::filesystem::path& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; }

}  // namespace

int main() {
    const auto ordner = std::filesystem::temp_directory_path() / "zuvo-kanal-bench";
    std::filesystem::remove_all(ordner);
    std::filesystem::create_directories(ordner);
    // 20,000 videos: 14,000 on the videos tab, 1,000 streams, 5,000 shorts.
    std::map<std::string, std::string> antworten = {
        {A + "/videos", reiter(0, 14000, "Videos")},
        {A + "/streams", reiter(14000, 15000, "Live")},
        {A + "/shorts", reiter(15000, 20000, "Shorts")},
        {A + "/playlists", playlists(300)},
    };
    // Shaped like the program's own yt-dlp output, which is collected with
    // room for the parser's padding behind its end.
    for (auto& [adresse, text] : antworten) text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    // The same texts also go to disk, because the Python process can only be handed files.
    std::vector<std::filesystem::path> dateien;
    std::size_t bytes = 0;
    int n = 0;
    for (const auto& [adresse, text] : antworten) {
        dateien.push_back(ordner / ("antwort" + std::to_string(n++) + ".json"));
        schreiben(dateien.back(), text);
        bytes += text.size();
    }
    // Takes the place of running yt-dlp, so no process start is measured. at throws for an address
    // that was not prepared, so a request for a further tab would end the benchmark instead of
    // passing as an empty answer. The texts are captured by reference and must outlive the calls.
    const Abfrage abfrage = [&](simdjson::dom::parser& leser, const std::string& adresse) {
        return antwort_lesen(leser, antworten.at(adresse));
    };
    const auto cache = cache_pfad(ordner, A);
    std::size_t videos = 0;
    // Each run does the whole job including the cache write, while Python only parses the same
    // answers. The last run leaves behind the cache file that the second measurement needs.
    const double unser_abruf = bestes_ms([&] {
        auto k = kanal_zusammenstellen(abfrage, false, A);
        videos = k->videos.size();
        cache_schreiben(cache, *k);
    }, 15);
    const double py_abruf = python_ms(dateien, 15);

    std::size_t antwort_bytes = 0;
    // Must follow the listing measurement, which creates the file. The size is kept for the
    // report.
    const double unser_cache = bestes_ms([&] {
        antwort_bytes = cache_antwort(cache, A)->size();
    }, 30);
    const double py_cache = python_ms({cache}, 30);

    std::printf("listing: %zu videos, %.1f MB of yt-dlp answers\n", videos, static_cast<double>(bytes) / 1e6);
    // The ratio divides Python's time by ours: 40 ms against 5 ms prints 1/8.0.
    std::printf("  parse+convert+merge+cache write: %.2f ms   python3 json.loads: %.2f ms   ratio 1/%.1f\n",
                unser_abruf, py_abruf, py_abruf / unser_abruf);
    std::printf("cache: %.2f MB file, reply %zu bytes\n", static_cast<double>(std::filesystem::file_size(cache)) / 1e6,
                antwort_bytes);
    std::printf("  cache read+reply text:           %.2f ms   python3 json.loads: %.2f ms   ratio 1/%.1f\n",
                unser_cache, py_cache, py_cache / unser_cache);
    // Comes after the report, which still asks for the size of the cache file.
    std::filesystem::remove_all(ordner);
    return 0;
}
