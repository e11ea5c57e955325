/*
 * Translates the outcome of a file transfer. An HTTP status becomes a downloader code, a
 * downloader code becomes the assets code that callers see, and a separate table gives its default
 * text. These are plain functions without state.
 */
#include "framework/assets/AssetsRequestStatusCode.h"

namespace vornix {

// The views point at string literals, so they stay valid for the whole run.
std::string_view FileDownloaderStatusCode::DefaultDescription(std::int32_t code) {
    switch (code) {
        case Success: return "File has been successfully downloaded.";
        case UnknownError: return "Unknown file downloading error.";
        case Timeout: return "Request timed out.";
        case FileSaveFailed: return "Unknown error while saving file on disk.";
        case NoSpaceOnDisk: return "Not enough space on disk to save file.";
        case FileAlreadyExist:
            return "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file "
                   "overwrites";
        case BadWebRequest: return "Invalid web request.";
        case WebRequestCanceled: return "Web request has been cancelled.";
        case ServerError: return "Unknown server error.";
        default: return {};
    }
}

// Each test relies on the ones above it. 404 gives BadWebRequest and 503 gives ServerError, while
// 0 or 302 also give BadWebRequest.
std::int32_t FileDownloaderStatusCode::FromHttpStatus(long status) {
    if (status < 200) return BadWebRequest;
    // The transfer failed although the server answered with success, so the status does not
    // explain the failure.
    if (status < 300) return UnknownError;
    if (status < 500) return BadWebRequest;
    if (status < 600) return ServerError;
    return BadWebRequest;
}

// Several codes merge, so the way back is lost: Timeout becomes UnknownError and FileAlreadyExist
// becomes ResourceSaveFailed. Mapping a result again leaves it unchanged.
std::int32_t MapFileDownloaderStatusCode(std::int32_t code) {
    switch (code) {
        case FileDownloaderStatusCode::Success: return AssetsRequestStatusCode::Success;
        case FileDownloaderStatusCode::UnknownError:
        case FileDownloaderStatusCode::Timeout: return AssetsRequestStatusCode::UnknownError;
        case FileDownloaderStatusCode::FileSaveFailed:
        case FileDownloaderStatusCode::FileAlreadyExist: return AssetsRequestStatusCode::ResourceSaveFailed;
        case FileDownloaderStatusCode::NoSpaceOnDisk: return AssetsRequestStatusCode::NoSpaceOnDisk;
        case FileDownloaderStatusCode::BadWebRequest: return AssetsRequestStatusCode::BadWebRequest;
        case FileDownloaderStatusCode::WebRequestCanceled: return AssetsRequestStatusCode::WebRequestCanceled;
        case FileDownloaderStatusCode::ServerError: return AssetsRequestStatusCode::ServerError;
        default: return AssetsRequestStatusCode::UnknownError;
    }
}

}  // namespace vornix
