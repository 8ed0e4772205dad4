#include "vectorize/vectorize_action.h"

namespace contorneum {

// The vectorization pipeline is not part of this build yet: playing the action
// says so instead of pretending to succeed.
ErrorCode PlayVectorizeAction(ParamValueRef /*parameters*/) { return kVectorizeError; }

}  // namespace contorneum
