#pragma once
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace zumbra {
class HttpClient;
}

namespace vornix {

// Roots of relative paths.
enum class TargetDirectory : std::int32_t {
    Global = 0,  // the path is already absolute
    DataPath = 1,
    PersistentDataPath = 2,  // writable; the cache lives here
    Cache = 3,               // the temporary cache folder
    StreamingAssets = 4,     // read-only shipped data
};

std::filesystem::path ResolveTargetPath(std::string_view path, TargetDirectory root);

// One file transfer of the framework's web layer: GET url into a file, with a time-out. The body
// is written to a partial file beside the destination and renamed over it only when complete, so a
// failed or cancelled transfer leaves the destination as it was. Create with std::make_shared; a
// started download keeps itself alive until it ends. Events come once, on the main thread when
// DispatchEventsInMainThread is set (else on the transfer's worker thread).
class FileDownloadRequest : public std::enable_shared_from_this<FileDownloadRequest> {
public:
    FileDownloadRequest(std::string url, std::string destinationPath, TargetDirectory root, std::int64_t timeoutMs);
    ~FileDownloadRequest();
    FileDownloadRequest(const FileDownloadRequest&) = delete;
    FileDownloadRequest& operator=(const FileDownloadRequest&) = delete;

    bool DispatchEventsInMainThread = true;
    bool OverwriteIfExists = false;
    // When set, puts the complete file (still under its partial name) in place instead of the rename
    // to the destination: it runs on the transfer's worker thread before succeeded is raised, so
    // the cache writes its metadata off the main thread. False ends the download as failed with
    // FileSaveFailed and error (the partial file is then removed). Set before StartDownload; it
    // must not touch main-thread state.
    std::function<bool(const std::filesystem::path& partialFile, const std::string& contentType, std::string& error)>
        onSavedInWorker;
    // Runs once when the transfer is over (its file placed or removed), on the transfer's worker
    // thread, before the events go to the main thread: a queue starts its next download here
    // instead of a frame later. Set before StartDownload; it must not touch main-thread state.
    std::function<void()> onEndedInWorker;

    zumbra::Event<float> progressChangedTo;  // 0..1; subscribe before StartDownload
    zumbra::Event<> succeeded;
    zumbra::Event<> failed;

    void StartDownload();
    // A running transfer ends as cancelled (401) and raises failed once.
    void CancelDownload();

    const std::string& url() const { return url_; }
    std::filesystem::path DestinationPath() const { return ResolveTargetPath(destination_, root_); }
    std::int64_t timeoutMs() const { return timeoutMs_; }
    bool IsStarted() const;
    bool IsDone() const;
    // Valid once done.
    const std::string& Error() const { return error_; }
    std::int32_t StatusCode() const { return statusCode_; }
    long HttpStatus() const { return httpStatus_; }
    // A response header of the finished transfer (case-insensitive name), or empty.
    std::string ResponseHeader(std::string_view name) const;

    // The client every download uses (made on first use); tests put their own in and take it out.
    // Transfers still running when their client ends never report.
    static std::shared_ptr<zumbra::HttpClient> HttpClient();
    static void SetHttpClient(std::shared_ptr<zumbra::HttpClient> client);
    // Where events bound for the main thread go: ThreadUtility::ExecuteOnMainThread unless set (a
    // loop that waits for work instead of running frames wraps it to be woken). Empty: the default.
    using MainThreadDispatcher = std::function<void(std::function<void()>)>;
    static void SetMainThreadDispatcher(MainThreadDispatcher dispatcher);

private:
    void Complete(std::int32_t code, std::string error, long httpStatus,
                  std::vector<std::pair<std::string, std::string>> headers);
    void Raise(bool success);

    std::string url_;
    std::string destination_;
    TargetDirectory root_;
    std::int64_t timeoutMs_;

    mutable std::mutex mutex_;  // started_, done_, requestId_, client_
    bool started_ = false;
    bool done_ = false;
    std::uint64_t requestId_ = 0;
    // Weak: only the shared owner keeps the client, so it never ends on its own worker thread.
    std::weak_ptr<zumbra::HttpClient> client_;

    std::string error_;
    std::int32_t statusCode_ = 0;
    long httpStatus_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace vornix
