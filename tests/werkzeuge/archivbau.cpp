/*
 * Builds zip and tar.xz archives in memory with libarchive. Each public function picks the format
 * and passes the writer to a shared routine, which adds the entries in order and returns the bytes
 * as a string.
 */
#include "archivbau.h"

#include <archive.h>
#include <archive_entry.h>

namespace zuvo::test {

namespace {

// libarchive hands over the pointer given at open, here the result string. Returning the full
// length reports that all bytes were taken.
la_ssize_t anhaengen(archive*, void* ziel, const void* daten, size_t laenge) {
    static_cast<std::string*>(ziel)->append(static_cast<const char*>(daten), laenge);
    return static_cast<la_ssize_t>(laenge);
}

// Takes over `a` and frees it; the format and filter must be set before the call.
std::string bauen(archive* a, const std::vector<Eintrag>& eintraege) {
    std::string aus;
    // A value of 1 turns off padding of the last block.
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &aus, nullptr, &anhaengen, nullptr);
    for (const Eintrag& e : eintraege) {
        archive_entry* k = archive_entry_new();
        archive_entry_set_pathname(k, e.name.c_str());
        archive_entry_set_mtime(k, 1700000000, 0);
        if (e.art == Eintrag::Art::Datei) {
            archive_entry_set_filetype(k, AE_IFREG);
            archive_entry_set_perm(k, 0644);
            archive_entry_set_size(k, static_cast<la_int64_t>(e.inhalt.size()));
        } else if (e.art == Eintrag::Art::Ordner) {
            archive_entry_set_filetype(k, AE_IFDIR);
            archive_entry_set_perm(k, 0755);
        } else {
            archive_entry_set_filetype(k, AE_IFLNK);
            archive_entry_set_perm(k, 0777);
            archive_entry_set_symlink(k, e.inhalt.c_str());
        }
        archive_write_header(a, k);
        if (e.art == Eintrag::Art::Datei) archive_write_data(a, e.inhalt.data(), e.inhalt.size());
        archive_entry_free(k);
    }
    // Closing writes the end of the archive, for zip the central directory, so `aus` is complete
    // only afterwards.
    archive_write_close(a);
    archive_write_free(a);
    return aus;
}

}  // namespace

std::string zip_bauen(const std::vector<Eintrag>& eintraege, bool gespeichert) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (gespeichert) archive_write_set_options(a, "zip:compression=store");
    return bauen(a, eintraege);
}

std::string tar_xz_bauen(const std::vector<Eintrag>& eintraege) {
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_xz(a);
    return bauen(a, eintraege);
}

}  // namespace zuvo::test
