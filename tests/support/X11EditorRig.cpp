// SPDX-License-Identifier: GPL-3.0-or-later
// The editor tests' desktop on X11: the shared virtual server, and a host
// that watches its own X error handlers while the plug-in works beside it.
#include "tests/support/X11Rig.h"
#include "tests/support/X11TestHost.h"

#include <cstdlib>
#include <map>

const TXvfbServer& SharedServer(int Depth) {
  static std::map<int, std::unique_ptr<TXvfbServer>> servers;
  auto& server = servers[Depth];
  if (!server) server = std::make_unique<TXvfbServer>(Depth);
  return *server;
}

void UseServer(const TXvfbServer& Server) { setenv("DISPLAY", Server.DisplayName().c_str(), 1); }

namespace {

class TWatchedX11TestHost final : public TX11TestHost {
 public:
  using TX11TestHost::TX11TestHost;

  ::testing::AssertionResult HostUndisturbed() override {
    if (!FHandlers.StillInstalled()) return ::testing::AssertionFailure() << "the host's X error handlers were left replaced";
    if (FHandlers.Calls() != 0)
      return ::testing::AssertionFailure() << FHandlers.Calls() << " X errors of the editor reached the host's handler";
    return ::testing::AssertionSuccess();
  }

 private:
  THostErrorHandlers FHandlers;
};

}  // namespace

std::unique_ptr<TEditorTestHost> MakeEditorTestHost(int Left, int Top, unsigned Width, unsigned Height,
                                                    std::string& Problem, int Depth) {
  const TXvfbServer& server = SharedServer(Depth);
  if (!server.Running()) {
    Problem = "No virtual X server: " + server.Problem();
    return nullptr;
  }
  UseServer(server);
  auto host = std::make_unique<TWatchedX11TestHost>(server.DisplayName(), Left, Top, Width, Height);
  if (!host->Connected()) {
    Problem = "Cannot connect to the virtual X server";
    return nullptr;
  }
  // Where the last test left the pointer would otherwise count as a first movement.
  host->MovePointer(0, 0);
  return host;
}
