#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vornix {

// The metadata file beside every cached file (stored as JSON under these field names).
struct AssetMetadata {
    std::uint32_t fileVersion = 0;
    std::string mimeType;       // the download's Content-Type, as received
    std::string fileExtension;  // ".mp4", ".html", ".png", ".gif", ".jpg" or empty
};

// One cached file found by GetFilesInDirectory.
struct CachedFileEntry {
    std::string basePath;       // relative, without extension: what the metadata is named after
    std::string fileExtension;  // from the metadata
    std::string Path() const { return basePath + fileExtension; }
};

struct CachedUrlPath {
    std::optional<std::string> path;  // relative, with the extension; none without metadata
    bool upToDate = false;
};

class CacheFileNotFoundError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The on-disk cache under a root folder (the persistent data folder unless given). A content file
// stored at P + E has its metadata at P + ".meta"; a path may be given with or without E. Paths are
// relative and must lie in the "AssetBundles" or "Temp" folder: a path that is absolute, climbs with
// "..", holds a backslash, or passes through a symbolic link is refused by every operation, so
// nothing here reads, writes, moves or deletes outside the cache.
class Cache {
public:
    Cache();  // root: the persistent data folder
    explicit Cache(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // The absolute path of a relative cache path; none when the path is refused (also when a folder
    // on the way, or the file itself unless allowFinalLink, is a symbolic link).
    std::optional<std::filesystem::path> Resolve(std::string_view relative, bool allowFinalLink = false) const;

    // The file and its metadata both exist.
    bool ContainsFile(std::string_view path) const;
    // The relative path of a contained file's content (with its extension); none when not contained.
    std::optional<std::string> GetContentPath(std::string_view path) const;
    // The metadata file (relative) that describes path; none when there is none.
    std::optional<std::string> GetMetaPath(std::string_view path) const;
    // The version in the metadata of a contained file; CacheFileNotFoundError otherwise.
    std::uint32_t GetFileVersion(std::string_view path) const;
    // Contained and at least requiredVersion (a higher version is used, with a warning).
    bool IsCachedVersionUpToDate(std::string_view path, std::uint32_t requiredVersion) const;

    // Writes the metadata of the file at path. False and *error when the file is missing or the
    // metadata cannot be written.
    bool CreateFileMeta(std::string_view path, std::uint32_t version, std::string mimeType,
                        std::string extension, std::string* error = nullptr) const;
    std::optional<AssetMetadata> LoadFileMeta(std::string_view path) const;
    bool SaveFileMeta(std::string_view path, const AssetMetadata& meta, std::string* error = nullptr) const;

    // Deletes the metadata (path + ".meta", else the one named after path without its extension)
    // and the file; with deleteEmptyParentDirectories, empty folders above it too (never the cache
    // folder itself). True when nothing of it is left.
    bool DeleteFile(std::string_view path, bool deleteEmptyParentDirectories) const;
    // Moves a contained file and its metadata to newPath (whose metadata is newPath + ".meta").
    bool MoveFile(std::string_view oldPath, std::string_view newPath) const;
    // Every cached file below the folder (one per non-empty metadata file, all depths).
    std::vector<CachedFileEntry> GetFilesInDirectory(std::string_view relativePathToSearch) const;
    // The last access time of the file (UTC, as the file system reports it); none when missing.
    std::optional<std::chrono::system_clock::time_point> GetLastAccessTimeToFile(std::string_view path) const;
    // Marks the file as used now (its access time), so cleaning by age keeps files in use even on
    // file systems that do not record reads.
    void TouchFile(std::string_view path) const;
    // Deletes files left behind by interrupted downloads below the folder.
    int DeletePartialDownloads(std::string_view relativePathToSearch) const;

    // The cached copy of a temporary resource: the URL's path in Temp with the extension its
    // metadata records, and whether it is there in at least version.
    CachedUrlPath GetCachedFilePathForUrl(std::string_view url, std::uint32_t version) const;

    // The extension stored for a Content-Type (exact comparison of the whole value).
    static std::string ExtensionForMimeType(std::string_view mimeType);
    // Suffix of the files a download writes before it completes.
    static constexpr std::string_view kPartialSuffix = ".download";

private:
    struct Located {
        std::string metaPath;     // relative
        std::string contentPath;  // relative, existing or not
        AssetMetadata meta;
    };
    std::optional<Located> Locate(std::string_view path) const;
    void PruneEmptyParents(std::string_view relative) const;
    std::filesystem::path root_;
    std::filesystem::path canonicalRoot_;
};

}  // namespace vornix
