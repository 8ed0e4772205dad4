// The page's API over a session: the JSON endpoints, the document's SVG and
// downloads, and the plug-in's icons. Each answer is built on the host
// thread, except state, cancel and quit, which never wait for it.
#ifndef CONTORNEUM_HOST_STUDIO_STUDIO_API_H
#define CONTORNEUM_HOST_STUDIO_STUDIO_API_H

#include "studio/studio_server.h"
#include "studio/studio_session.h"

namespace contorneum::host {

// How long GET /api/state?since=N waits for a newer version.
inline constexpr std::chrono::seconds kStudioLongPoll{10};

class StudioApi {
 public:
  explicit StudioApi(StudioSession& session) : session_(session) {}

  // Answers a request under /api/ or /icons/; 404 for any other.
  StudioResponse Handle(const StudioRequest& request);

 private:
  StudioResponse Get(const StudioRequest& request);
  StudioResponse Post(const StudioRequest& request);

  StudioSession& session_;
};

}  // namespace contorneum::host

#endif
