#include "system/ordnerlauf.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace zuvo::system {

namespace {

// The entry's type from the listing itself where it can tell; a link or an
// unknown type costs one query that follows links.
bool ist_ordner(int ordner_fd, const dirent& e) {
    if (e.d_type == DT_DIR) return true;
    if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN) return false;
    struct stat st{};
    return fstatat(ordner_fd, e.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void ordner_lesen(const std::filesystem::path& ordner,
                  const std::function<bool(const Ordnerkennung&)>& betreten,
                  const std::function<void(std::string_view name, bool ist_ordner)>& eintrag) {
    int fd = open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st{};
    DIR* d = fstat(fd, &st) == 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        close(fd);
        return;
    }
    const bool offen = betreten({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    while (offen) {
        const dirent* e = readdir(d);
        if (!e) break;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        eintrag(e->d_name, ist_ordner(fd, *e));
    }
    closedir(d);  // closes fd too
}

}  // namespace zuvo::system
