#pragma once
#include <cstdint>
#include <string_view>

namespace vornix {

// Outcome of an assets request (what callers of the assets service see).
struct AssetsRequestStatusCode {
    static constexpr std::int32_t Success = 0;
    static constexpr std::int32_t UnknownError = 1;
    static constexpr std::int32_t ResourceSaveFailed = 100;
    static constexpr std::int32_t NoSpaceOnDisk = 101;
    static constexpr std::int32_t ResourceLoadFailed = 200;
    static constexpr std::int32_t BadWebRequest = 400;
    static constexpr std::int32_t WebRequestCanceled = 401;
    static constexpr std::int32_t AlreadyDownloading = 402;
    static constexpr std::int32_t ClientClosedRequest = 499;
    static constexpr std::int32_t ServerError = 500;
};

// Outcome of one file transfer (the file downloader's own codes).
struct FileDownloaderStatusCode {
    static constexpr std::int32_t Success = 0;
    static constexpr std::int32_t UnknownError = 1;
    static constexpr std::int32_t Timeout = 2;
    static constexpr std::int32_t FileSaveFailed = 100;
    static constexpr std::int32_t NoSpaceOnDisk = 101;
    static constexpr std::int32_t FileAlreadyExist = 102;
    static constexpr std::int32_t BadWebRequest = 400;
    static constexpr std::int32_t WebRequestCanceled = 401;
    static constexpr std::int32_t ServerError = 500;

    // The web layer's default description of a code (empty for codes it does not know).
    static std::string_view DefaultDescription(std::int32_t code);
    // The downloader code for an HTTP status that came with a failed transfer.
    static std::int32_t FromHttpStatus(long status);
};

// The assets code for a downloader code (the codes both share map to themselves).
std::int32_t MapFileDownloaderStatusCode(std::int32_t code);

enum class AssetRequestState : std::int32_t { Idle = 0, Downloading = 1, Loading = 2 };

}  // namespace vornix
