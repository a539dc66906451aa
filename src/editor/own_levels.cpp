/*
 * Keeps own layouts as JSON files, one per id. A save goes through the checks, a trial parse, a
 * temporary file and a rename, in that order, so a refusal at one step leaves the older file in
 * place. Listing goes the other way: it loads files by name, runs the same checks with the proof
 * asked for, and turns a failure into a problem text instead of dropping the file. The caller
 * hands in the folder; nothing is kept in memory between calls.
 */
#include "editor/own_levels.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>

#include "engine/store/save_files.h"
#include "layout_code/layout_code.h"
#include "levels/level_check.h"

namespace kb {

namespace fs = std::filesystem;

namespace {

// A refused write in the same words a refused save of progress uses.
std::string disk_words(int error) {
    switch (error) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return "the disk is full";
        case EROFS:
        case EACCES:
        case EPERM:
            return "the levels folder cannot be written (read-only)";
        case EIO:
            return "the disk reported an error";
        default:
            return std::strerror(error);
    }
}

}  // namespace

fs::path own_levels_dir(const fs::path& data_dir) {
    return data_dir / "levels";
}

int write_level_file_bytes(const fs::path& file, const std::string& bytes) {
    // Cleared so that a failure which sets no errno is told apart from an old value; such a
    // failure is reported as EIO, since 0 would read as success.
    errno = 0;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    // Closed even after a failed write, so the handle is not leaked. The first error wins: a full
    // disk met in fwrite is not replaced by what fclose reports.
    if (std::fclose(out) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0 && !store_detail::sync_path(file)) {
        error = errno != 0 ? errno : EIO;
    }
    return error;
}

// Callers show only the first fault, so the order matters: the id, then the level checks, and the
// missing proof last. A layout with a piece out of place and no route therefore reports the piece.
std::vector<std::string> own_level_faults(const LevelLayout& layout, bool playable) {
    std::vector<std::string> faults;
    if (!is_layout_id(layout.id)) {
        faults.push_back("id: must be 1 to " + std::to_string(kMaxLayoutIdLength) +
                         " of the letters a-z, digits and - _");
    }
    for (std::string& f : check_layout(layout)) {
        faults.push_back(std::move(f));
    }
    // Written as !(par > 0) so that a NaN par time counts as unproven too.
    if (playable && (layout.route.empty() || !(layout.par_s > 0.0f))) {
        // OwnLevelsPage::refresh searches for the words "not proven" to tell a draft from a broken
        // file; change both together.
        faults.push_back("route: not proven (prove the layout to play it)");
    }
    return faults;
}

OwnLevelSave save_own_level(const fs::path& dir, const LevelLayout& layout,
                            const LevelFileWriter& write) {
    OwnLevelSave result;
    // The proof is not asked for here, or a draft could not be saved.
    const std::vector<std::string> faults = own_level_faults(layout, false);
    if (!faults.empty()) {
        result.message = "The layout cannot be saved: " + faults.front();
        return result;
    }
    LevelLayout own = layout;
    own.level = 0;
    // A route of 40 points with a par time of 0 loses its points, and a par time of 50 with no
    // route becomes 0.
    if (own.route.empty() || !(own.par_s > 0.0f)) {
        // A draft: half a proof is no proof.
        own.route.clear();
        own.par_s = 0.0f;
    }
    const std::string text = layout_file_text(own, 0) + "\n";
    // What is written must read back as the same layout, or it is not written at all.
    try {
        // Run for its exceptions alone; the parsed layout is dropped. It comes before the first
        // touch of the disk, so a refusal here leaves even the folder uncreated.
        parse_level_text(text, own.id + ".json");
    } catch (const LevelFileError& e) {
        result.message = std::string("The layout cannot be saved: ") + e.what();
        return result;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        result.disk_refused = true;
        result.message = "Not saved: " + disk_words(ec.value()) + ". The layout stays open.";
        return result;
    }
    const fs::path file = dir / (own.id + ".json");
    // In the same folder, so the rename stays on one file system and can replace the old save in
    // one step. A leftover ends in .new, which list_own_levels skips.
    const fs::path temp = dir / (own.id + ".json.new");
    if (const int error = write(temp, text); error != 0) {
        fs::remove(temp, ec);
        result.disk_refused = true;
        result.message = "Not saved: " + disk_words(error) + ". The layout stays open.";
        return result;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        // Copied out first, because the remove below overwrites ec.
        const int error = ec.value();
        fs::remove(temp, ec);
        result.disk_refused = true;
        result.message = "Not saved: " + disk_words(error) + ". The layout stays open.";
        return result;
    }
    // Flushes the folder, so that the rename itself, not just the file's bytes, reaches the disk.
    store_detail::sync_path(dir);
    result.ok = true;
    result.file = file;
    result.message = own.route.empty() ? "Saved as a draft: prove it to play it." : "Saved.";
    return result;
}

std::vector<OwnLevel> list_own_levels(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A folder that does not exist yet sets ec at once and gives an empty list.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".json" && it->is_regular_file(ec)) {
            files.push_back(p);
        }
    }
    // The folder gives its files in no set order, so sorting before the cut keeps the same ones
    // each time. The order is by text: lot-10 comes before lot-2.
    std::sort(files.begin(), files.end());
    if (files.size() > kMaxOwnLevels) {
        files.resize(kMaxOwnLevels);
    }
    std::vector<OwnLevel> out;
    for (const fs::path& file : files) {
        OwnLevel level;
        level.file = file;
        // Taken from the file's name, so a damaged file still has an id to show, and
        // free_own_level_id does not hand that id out again.
        level.id = file.stem().string();
        try {
            level.layout = load_level_file(file);
            const std::vector<std::string> faults = own_level_faults(level.layout, true);
            // A copy of lot-1.json renamed lot-2.json still holds the id lot-1; saving it would
            // write over the first file, so it is marked unplayable.
            if (level.layout.id != level.id) {
                level.problem = "its id is not its file's name";
            } else if (!faults.empty()) {
                level.problem = faults.front();
            }
        } catch (const LevelFileError& e) {
            level.problem = e.what();
        }
        level.playable = level.problem.empty();
        out.push_back(std::move(level));
    }
    return out;
}

std::string free_own_level_id(const std::vector<OwnLevel>& levels) {
    std::set<std::string> taken;
    for (const OwnLevel& l : levels) {
        taken.insert(l.id);
    }
    // Gives the lowest free number: with lot-1 and lot-3 taken the answer is lot-2. The set is
    // finite, so the loop ends.
    for (std::size_t n = 1;; ++n) {
        std::string id = "lot-" + std::to_string(n);
        if (taken.count(id) == 0) {
            return id;
        }
    }
}

}  // namespace kb
