/*
 * Keeps cached files on disk as pairs, the content and a small JSON metadata file, and finds,
 * checks, moves, lists and deletes them by relative path. Locate reads the metadata to turn a
 * caller's path into such a pair, and the lookups build on it. Resolve makes the absolute path and
 * refuses one that lies outside the two cache folders or leads through a link. The object holds
 * its root paths and no index, so an answer describes the disk at the time of the call. Content
 * has to exist before CreateFileMeta will describe it.
 */
#include "framework/assets/Cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "framework/assets/AssetsUtility.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/JsonFields.h"
#include "framework/core/Log.h"

namespace vornix {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMetaSuffix = ".meta";
constexpr std::string_view kTempSuffix = ".tmp";

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// symlink_status looks at the entry itself, so a link counts even when its target is gone, while a
// folder does not. DeleteFile relies on both.
bool IsRegularOrLink(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    return !ec && (fs::is_regular_file(status) || fs::is_symlink(status));
}

// This test would follow a link, but its callers pass paths from Resolve, which has already
// refused links. An error counts as "not a file" instead of throwing.
bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The path with the extension of its last part removed ("Temp/clip_1.mp4" -> "Temp/clip_1").
std::string WithoutExtension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot starts an extension only inside the last part and not as its first character:
    // "Temp/v1.2/clip" (dot at 7, slash at 9) and "Temp/.clip" (dot right after the slash) come
    // back whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        dot == (slash == std::string_view::npos ? 0 : slash + 1))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string ExtensionOf(std::string_view path) {
    // WithoutExtension returns a prefix of path, so the rest is the extension with its dot, or ""
    // when there is none.
    const auto base = WithoutExtension(path);
    return std::string(path.substr(base.size()));
}

// None means the text is unusable as metadata, which Locate treats like a missing file. Only
// fileVersion is required; a missing or non-text mimeType or fileExtension stays empty.
std::optional<AssetMetadata> ParseMeta(const std::string& text) {
    // The last argument turns parse exceptions off, so malformed text gives a discarded value.
    auto json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    AssetMetadata meta;
    auto version = json.find("fileVersion");
    if (version == json.end() || !version->is_number_integer()) return std::nullopt;
    const auto value = version->get<std::int64_t>();
    // The range is checked in 64 bits before narrowing; 4294967296 would otherwise become version
    // 0.
    if (value < 0 || value > std::int64_t(UINT32_MAX)) return std::nullopt;
    meta.fileVersion = std::uint32_t(value);
    if (auto it = json.find("mimeType"); it != json.end() && it->is_string()) meta.mimeType = it->get<std::string>();
    if (auto it = json.find("fileExtension"); it != json.end() && it->is_string())
        meta.fileExtension = it->get<std::string>();
    // Only the extensions a download can give: anything else would name a file elsewhere.
    const std::string allowed[] = {"", ".mp4", ".html", ".png", ".gif", ".jpg"};
    // Keep this list in step with ExtensionForMimeType. SaveFileMeta does not check the extension,
    // so one missing here could be written but would be rejected on reading, and the file would
    // not count as cached.
    if (std::find(std::begin(allowed), std::end(allowed), meta.fileExtension) == std::end(allowed))
        return std::nullopt;
    return meta;
}

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// Writes beside the target and renames over it: a reader sees the old text or the new one.
bool WriteReplacing(const fs::path& path, std::string_view text, std::string* error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    temp += kTempSuffix;
    // O_EXCL fails if anything, even a link, already has the temporary name, so the text goes into
    // a newly created file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A leftover from an interrupted write is removed and the creation tried once more; a second
    // failure is reported.
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = std::string("cannot create ") + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    bool ok = true;
    // write may take fewer bytes than asked, so the loop advances by what was taken. An
    // interrupted call is repeated, and a result of 0 counts as failure so the loop cannot spin.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= std::size_t(n);
    }
    // close may overwrite errno, so the reason for a failed write is saved first.
    const int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    // The rename is tried only after every byte was written and close succeeded, so a partly
    // written file does not replace the old one.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = std::string("cannot write ") + path.string() + ": " + std::strerror(ok ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

Cache::Cache() : Cache(ApplicationPaths::PersistentDataPath()) {}

Cache::Cache(fs::path root) : root_(std::move(root)) {
    std::error_code ec;
    // weakly_canonical resolves links in the part of the root that exists and accepts a rest that
    // does not. The root may therefore lie behind a link itself; Resolve checks only what is below
    // it.
    canonicalRoot_ = fs::weakly_canonical(root_, ec);
    if (ec) canonicalRoot_ = root_.lexically_normal();
}

std::optional<fs::path> Cache::Resolve(std::string_view relative, bool allowFinalLink) const {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path rel{std::string(relative)};
    std::vector<fs::path> parts;
    // ".." is refused rather than folded away, while "." and empty parts are dropped: "Temp/./a/"
    // and "Temp/a" name the same file.
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
    }
    // The whole first part is compared, so "TempOld/a" is refused although it begins with "Temp".
    if (parts.empty() || (parts[0] != AssetsUtility::kBundlesFolder && parts[0] != AssetsUtility::kTemporaryFolder))
        return std::nullopt;
    // The root is canonical, and nothing below it may be a link (the cache never makes one), so the
    // path stays where it reads. Only a link itself may be named, to delete it.
    fs::path full = canonicalRoot_;
    bool exists = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        full /= parts[i];
        // Nothing can exist below a missing part, so the remaining names are appended without a
        // look at the disk. This is how files yet to be created get their path.
        if (!exists) continue;
        struct stat info {};
        if (::lstat(full.c_str(), &info) != 0) {
            exists = false;
            continue;
        }
        // For "Temp/a/b" with allowFinalLink, a link at b passes, but a link at a is still
        // refused.
        if (S_ISLNK(info.st_mode) && !(allowFinalLink && i + 1 == parts.size())) return std::nullopt;
    }
    return full;
}

// Looks for path + ".meta" first, then for the metadata of the path without its extension:
// "Temp/clip_1.mp4" tries "Temp/clip_1.mp4.meta", then "Temp/clip_1.meta". A result proves
// readable metadata, not that the content exists; callers check that themselves.
std::optional<Cache::Located> Cache::Locate(std::string_view path) const {
    auto tryMeta = [&](const std::string& metaPath) -> std::optional<AssetMetadata> {
        auto resolved = Resolve(metaPath);
        if (!resolved || !IsFile(*resolved)) return std::nullopt;
        auto text = ReadText(*resolved);
        if (!text) return std::nullopt;
        return ParseMeta(*text);
    };
    const std::string given(path);
    // The full name goes first so that a dot inside a base name works: "AssetBundles/pack/v1.2"
    // finds "v1.2.meta" before ".2" is taken for an extension.
    if (auto meta = tryMeta(given + std::string(kMetaSuffix))) {
        Located located{given + std::string(kMetaSuffix), given + meta->fileExtension, *meta};
        // Between writing the metadata and renaming, the content still has no extension.
        if (!meta->fileExtension.empty()) {
            auto named = Resolve(located.contentPath);
            auto bare = Resolve(given);
            if (named && bare && !IsFile(*named) && IsFile(*bare)) located.contentPath = given;
        }
        return located;
    }
    const std::string base = WithoutExtension(given);
    if (base != given) {
        // The recorded extension has to match, or a request for "clip_1.png" would be answered
        // with the metadata of "clip_1.mp4".
        if (auto meta = tryMeta(base + std::string(kMetaSuffix)); meta && meta->fileExtension == ExtensionOf(given))
            return Located{base + std::string(kMetaSuffix), given, *meta};
    }
    return std::nullopt;
}

std::optional<std::string> Cache::GetContentPath(std::string_view path) const {
    auto located = Locate(path);
    if (!located) return std::nullopt;
    auto content = Resolve(located->contentPath);
    // Metadata may outlast its content, so the file itself is checked too. ContainsFile rests on
    // this.
    if (!content || !IsFile(*content)) return std::nullopt;
    return located->contentPath;
}

std::optional<std::string> Cache::GetMetaPath(std::string_view path) const {
    auto located = Locate(path);
    if (!located) return std::nullopt;
    return located->metaPath;
}

bool Cache::ContainsFile(std::string_view path) const {
    return GetContentPath(path).has_value();
}

std::uint32_t Cache::GetFileVersion(std::string_view path) const {
    if (!ContainsFile(path)) throw CacheFileNotFoundError("File \"" + std::string(path) + "\" could not be found in cache.");
    return Locate(path)->meta.fileVersion;
}

bool Cache::IsCachedVersionUpToDate(std::string_view path, std::uint32_t requiredVersion) const {
    if (!ContainsFile(path)) return false;
    const auto version = Locate(path)->meta.fileVersion;
    // A newer file still serves: with 3 required, a cached 5 logs a warning and returns true,
    // while a cached 2 returns false.
    if (version > requiredVersion) {
        Log::WarningFormat(
            "Cached resource '{0}' version is higher than required. It can cause unexpected error in future updates.",
            std::string(path));
    }
    return version >= requiredVersion;
}

bool Cache::CreateFileMeta(std::string_view path, std::uint32_t version, std::string mimeType,
                           std::string extension, std::string* error) const {
    // The content is looked up at path exactly as given, before the extension joins its name. A
    // caller can thus write the metadata first and rename afterwards; Locate answers with the bare
    // name in between.
    auto file = Resolve(path);
    if (!file || !IsFile(*file)) {
        if (error) *error = "Meta file cannot be created for non existing file: \"" + std::string(path) + "\".";
        return false;
    }
    return SaveFileMeta(path, AssetMetadata{version, std::move(mimeType), std::move(extension)}, error);
}

std::optional<AssetMetadata> Cache::LoadFileMeta(std::string_view path) const {
    auto located = Locate(path);
    if (!located) return std::nullopt;
    return located->meta;
}

bool Cache::SaveFileMeta(std::string_view path, const AssetMetadata& meta, std::string* error) const {
    // The suffix is added to path as it stands, so pass the base name: saving for
    // "Temp/clip_1.mp4" would create "Temp/clip_1.mp4.meta" and leave "Temp/clip_1.meta"
    // unchanged.
    const std::string metaPath = std::string(path) + std::string(kMetaSuffix);
    auto resolved = Resolve(metaPath);
    if (!resolved) {
        if (error) *error = "The path \"" + std::string(path) + "\" is outside the cache.";
        return false;
    }
    const Json json = {{"fileVersion", meta.fileVersion},
                       {"mimeType", meta.mimeType},
                       {"fileExtension", meta.fileExtension}};
    // The MIME type is kept as received and may not be valid UTF-8. The replace handler
    // substitutes such bytes, where the default one would throw.
    return WriteReplacing(*resolved, json.dump(-1, ' ', false, Json::error_handler_t::replace), error);
}

// The last part is cut off before the first check, so the file may already be gone. For
// "AssetBundles/a/b/file" it tries "AssetBundles/a/b", then "AssetBundles/a", and ends at the
// first folder that still holds something.
void Cache::PruneEmptyParents(std::string_view relative) const {
    // From the file's folder upward, stopping below the cache folder ("AssetBundles", "Temp").
    std::string folder(relative);
    for (;;) {
        const auto slash = folder.find_last_of('/');
        if (slash == std::string::npos) return;
        folder.resize(slash);
        if (folder.find('/') == std::string::npos) return;  // the cache folder itself stays
        auto resolved = Resolve(folder);
        std::error_code ec;
        if (!resolved || !fs::is_directory(fs::symlink_status(*resolved, ec))) return;
        if (!fs::is_empty(*resolved, ec) || ec) return;
        if (!fs::remove(*resolved, ec) || ec) return;  // no access, or already gone
    }
}

bool Cache::DeleteFile(std::string_view path, bool deleteEmptyParentDirectories) const {
    std::vector<std::string> targets;
    if (auto located = Locate(path)) {
        targets.push_back(located->metaPath);
        targets.push_back(located->contentPath);
    } else {
        // Locate also finds nothing when the metadata is there but does not parse, so both names
        // it could have are tried: for "Temp/a.mp4" these are "Temp/a.mp4.meta" and "Temp/a.meta".
        const std::string given(path);
        targets.push_back(given + std::string(kMetaSuffix));
        targets.push_back(WithoutExtension(given) + std::string(kMetaSuffix));
    }
    // The path as given is a target too, which covers content without metadata. It may repeat an
    // earlier target; the second turn then finds nothing and moves on.
    targets.emplace_back(path);
    // A target that does not exist leaves this true. A refused path or a failed removal makes it
    // false, but the other targets are still tried.
    bool clean = true;
    bool anyResolved = false;
    for (const auto& target : targets) {
        auto resolved = Resolve(target, true);
        if (!resolved) {
            clean = false;
            continue;
        }
        anyResolved = true;
        if (!IsRegularOrLink(*resolved)) continue;  // folders are never deleted as files
        std::error_code ec;
        fs::remove(*resolved, ec);  // a link goes, never what it points to
        if (ec) clean = false;
    }
    if (deleteEmptyParentDirectories && anyResolved) PruneEmptyParents(path);
    return clean;
}

// newPath is a base name, because the recorded extension is added here: moving a ".mp4" file to
// "AssetBundles/a" gives "AssetBundles/a.mp4" and "AssetBundles/a.meta".
bool Cache::MoveFile(std::string_view oldPath, std::string_view newPath) const {
    if (!ContainsFile(oldPath)) return false;
    const auto located = *Locate(oldPath);
    const std::string newBase(newPath);
    auto fromContent = Resolve(located.contentPath);
    auto fromMeta = Resolve(located.metaPath);
    auto toContent = Resolve(newBase + located.meta.fileExtension);
    auto toMeta = Resolve(newBase + std::string(kMetaSuffix));
    // All four paths are settled before the first rename, so a refused target leaves the old pair
    // untouched.
    if (!fromContent || !fromMeta || !toContent || !toMeta) return false;
    std::error_code ec;
    fs::create_directories(toContent->parent_path(), ec);
    fs::rename(*fromContent, *toContent, ec);
    if (ec) return false;
    fs::rename(*fromMeta, *toMeta, ec);
    if (ec) {
        // Content and metadata only count together, so when the metadata cannot follow, the
        // content is sent back to its old name.
        fs::rename(*toContent, *fromContent, ec);
        return false;
    }
    PruneEmptyParents(located.metaPath);
    return true;
}

std::vector<CachedFileEntry> Cache::GetFilesInDirectory(std::string_view relativePathToSearch) const {
    std::vector<CachedFileEntry> entries;
    auto folder = Resolve(relativePathToSearch);
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) return entries;
    const auto rootText = root_.lexically_normal();
    for (auto it = fs::recursive_directory_iterator(*folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (!EndsWith(name, kMetaSuffix)) continue;
        // Empty metadata files are skipped, but one that has text and does not parse is still
        // listed, with an empty extension.
        if (it->file_size(ec) == 0 || ec) continue;
        std::string relative = it->path().lexically_normal().lexically_relative(rootText).generic_string();
        // Cutting the suffix turns "Temp/clip_1.meta" into the base path "Temp/clip_1"; the
        // extension comes from inside the metadata.
        relative.resize(relative.size() - kMetaSuffix.size());
        CachedFileEntry entry{relative, {}};
        if (auto text = ReadText(it->path())) {
            if (auto meta = ParseMeta(*text)) entry.fileExtension = meta->fileExtension;
        }
        entries.push_back(std::move(entry));
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const CachedFileEntry& a, const CachedFileEntry& b) { return a.basePath < b.basePath; });
    return entries;
}

std::optional<std::chrono::system_clock::time_point> Cache::GetLastAccessTimeToFile(std::string_view path) const {
    // The path is used without Locate, so it has to include the extension. TouchFile works the
    // same way.
    auto resolved = Resolve(path);
    if (!resolved) return std::nullopt;
    struct stat info {};
    if (::stat(resolved->c_str(), &info) != 0) return std::nullopt;
    const auto since = std::chrono::seconds(info.st_atim.tv_sec) + std::chrono::nanoseconds(info.st_atim.tv_nsec);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

void Cache::TouchFile(std::string_view path) const {
    auto resolved = Resolve(path);
    if (!resolved) return;
    // The first entry is the access time, the second the modification time, which UTIME_OMIT
    // leaves as it was.
    const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, resolved->c_str(), times, AT_SYMLINK_NOFOLLOW);
}

int Cache::DeletePartialDownloads(std::string_view relativePathToSearch) const {
    auto folder = Resolve(relativePathToSearch);
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) return 0;
    // Matches are collected first and deleted afterwards, because it is unspecified how a running
    // directory iteration reacts to removed entries.
    std::vector<fs::path> partial;
    for (auto it = fs::recursive_directory_iterator(*folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // ".meta.tmp" is what WriteReplacing leaves when it is interrupted before its rename. A
        // running download uses the partial suffix as well, so call this when none is writing
        // below the folder.
        if (it->is_regular_file(ec) && (EndsWith(name, kPartialSuffix) || EndsWith(name, ".meta.tmp")))
            partial.push_back(it->path());
    }
    int removed = 0;
    for (const auto& file : partial) {
        if (fs::remove(file, ec)) ++removed;
    }
    return removed;
}

CachedUrlPath Cache::GetCachedFilePathForUrl(std::string_view url, std::uint32_t version) const {
    CachedUrlPath result;
    const std::string base = AssetsUtility::GetTemporaryCachePathForUrl(url);
    auto located = Locate(base);
    if (!located) return result;
    // The path is set before the content is checked: with metadata but no content, the caller gets
    // the path and upToDate stays false.
    result.path = located->contentPath;
    auto content = Resolve(located->contentPath);
    if (!content || !IsFile(*content)) return result;
    if (located->meta.fileVersion > version) {
        Log::WarningFormat(
            "Cached resource for URL '{0}' version is higher than required. It can cause unexpected error in future "
            "updates.",
            std::string(url));
    }
    result.upToDate = located->meta.fileVersion >= version;
    return result;
}

// A value with parameters, such as "text/html; charset=utf-8", matches nothing and gives "", which
// ParseMeta accepts as a file without extension.
std::string Cache::ExtensionForMimeType(std::string_view mimeType) {
    if (mimeType == "video/mp4") return ".mp4";
    if (mimeType == "text/html") return ".html";
    if (mimeType == "image/png") return ".png";
    if (mimeType == "image/gif") return ".gif";
    if (mimeType == "image/jpg" || mimeType == "image/jpeg") return ".jpg";
    return {};
}

}  // namespace vornix
