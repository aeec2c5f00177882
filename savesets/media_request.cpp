#include "savesets/media_request.h"

void SendMediaRequest(Window owner, SaveSet& s) {
  // A host that does not answer leaves the request cancelled.
  s.status = 2;
  CurrentRunHost()->MediaRequest(owner, s);
}
