#include "platform/sdl_gl/font_config.h"

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {
// How far below a configured folder, and over how many entries, the folders are examined;
// fontconfig's own scan goes no deeper on any real system.
constexpr int DepthLimit = 16;
constexpr size_t EntryLimit = size_t{1} << 17;

struct FolderWalk {
    std::string sysroot; // the folders are read below it, and named without it
    std::vector<std::pair<dev_t, ino_t>> seen; // folders reached twice (links) are walked once
    std::vector<std::string> refused;
    size_t entries = 0;
};

bool SeenBefore(FolderWalk& walk, const struct stat& info) {
    for (const auto& [device, inode] : walk.seen) {
        if (device == info.st_dev && inode == info.st_ino) {
            return true;
        }
    }
    walk.seen.emplace_back(info.st_dev, info.st_ino);
    return false;
}

// Notes each folder below this one (this one too) that holds an entry that is neither a folder
// nor a regular file, links followed. A link that leads nowhere is fine: its open fails at once.
// The paths are built as fontconfig builds them, so that its folder test matches them.
void WalkFolder(const std::string& folder, int depth, FolderWalk& walk) {
    // Opened without waiting, whatever the name is.
    DIR* dir = opendir((walk.sysroot + folder).c_str());
    if (dir == nullptr) {
        return;
    }
    struct stat info {};
    if (fstat(dirfd(dir), &info) != 0 || SeenBefore(walk, info)) {
        closedir(dir);
        return;
    }
    bool refuse = false;
    std::vector<std::string> below;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (++walk.entries > EntryLimit) {
            break;
        }
        bool folderEntry = entry->d_type == DT_DIR;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) {
                continue;
            }
            folderEntry = S_ISDIR(info.st_mode);
            regular = S_ISREG(info.st_mode);
        }
        if (folderEntry) {
            below.push_back(folder + "/" + name);
        } else if (!regular) {
            refuse = true;
        }
    }
    closedir(dir);
    if (refuse) {
        walk.refused.push_back(folder);
    }
    if (depth < DepthLimit) {
        for (const std::string& next : below) {
            WalkFolder(next, depth + 1, walk);
        }
    }
}

void AppendEscaped(const std::string& text, std::string* xml) {
    for (const char c : text) {
        switch (c) {
        case '&':
            *xml += "&amp;";
            break;
        case '<':
            *xml += "&lt;";
            break;
        case '>':
            *xml += "&gt;";
            break;
        default:
            *xml += c;
        }
    }
}

// fontconfig takes no folder below a configured one that a rejecting glob matches. A glob
// has no escape for its '*' and '?', so a folder named with them may keep a few more folders
// out: never a wait.
void RefuseFolders(FcConfig* config, const std::vector<std::string>& folders) {
    std::string xml = "<fontconfig><selectfont><rejectfont>";
    for (const std::string& folder : folders) {
        xml += "<glob>";
        AppendEscaped(folder, &xml);
        xml += "</glob>";
    }
    xml += "</rejectfont></selectfont></fontconfig>";
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse);
}

bool Refused(const FolderWalk& walk, const std::string& folder) {
    for (const std::string& refused : walk.refused) {
        if (refused == folder) {
            return true;
        }
    }
    return false;
}
} // namespace

FcConfig* LoadFontConfiguration() {
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr) {
        return nullptr;
    }
    FolderWalk walk;
    if (const FcChar8* root = FcConfigGetSysRoot(config)) {
        walk.sysroot = reinterpret_cast<const char*>(root);
    }
    std::vector<std::string> configured;
    if (FcStrList* folders = FcConfigGetFontDirs(config)) {
        while (const FcChar8* folder = FcStrListNext(folders)) {
            configured.emplace_back(reinterpret_cast<const char*>(folder));
        }
        FcStrListDone(folders);
    }
    for (const std::string& folder : configured) {
        WalkFolder(folder, 0, walk);
    }
    bool built = true;
    if (walk.refused.empty()) {
        built = FcConfigBuildFonts(config) == FcTrue;
    } else {
        // fontconfig's own build scans every configured folder, with no test of its own; the
        // folders are then added one by one, but those refused, whose subfolders the globs
        // keep out.
        RefuseFolders(config, walk.refused);
        for (const std::string& folder : configured) {
            if (built && !Refused(walk, folder)) {
                built = FcConfigAppFontAddDir(
                            config, reinterpret_cast<const FcChar8*>(folder.c_str())) == FcTrue;
            }
        }
    }
    if (!built) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}
