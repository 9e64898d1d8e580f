// The transport requests over the settings record: the settings of this moment, the transport server
// address filled from the certification server's when it is empty (the change stays for the run).
#pragma once

#include "velto/core/SysParams.h"
#include "velto/transport/TransportCertification.h"

namespace velto::transport {

TransportSettings TransportSettingsNow(SysParams& params = Sys());

}  // namespace velto::transport
