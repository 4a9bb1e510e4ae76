// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FormFixture.h"

#include <cstdlib>
#include <map>

const TXvfbServer& SharedServer(int Depth) {
  static std::map<int, std::unique_ptr<TXvfbServer>> servers;
  auto& server = servers[Depth];
  if (!server) server = std::make_unique<TXvfbServer>(Depth);
  return *server;
}

void UseServer(const TXvfbServer& Server) { setenv("DISPLAY", Server.DisplayName().c_str(), 1); }

void PumpAWhile(TForm& Form, TX11TestHost& Host) {
  constexpr int Rounds = 20;
  for (int round = 0; round < Rounds; ++round) {
    Host.Sync();
    Form.ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void TFormFixture::SetUp() {
  const TXvfbServer& server = SharedServer(Depth());
  if (!server.Running()) GTEST_SKIP() << "No virtual X server: " << server.Problem();
  UseServer(server);
  FHost = std::make_unique<TX11TestHost>(server.DisplayName(), HostLeft, HostTop, HostWidth, HostHeight);
  ASSERT_TRUE(FHost->Connected());
  FHostHandlers = std::make_unique<THostErrorHandlers>();
}

void TFormFixture::TearDown() {
  if (!FHostHandlers) return;
  FForm.SetParentWindow(0);
  EXPECT_TRUE(FHostHandlers->StillInstalled()) << "the host's X error handlers were left replaced";
  EXPECT_EQ(FHostHandlers->Calls(), 0) << "an X error of the form reached the host's handler";
}

void TFormFixture::OpenForm() {
  FForm.SetBorderStyle(TFormBorderStyle::bsNone);
  FForm.SetBounds(0, 0, FormWidth, FormHeight);
  FForm.SetParentWindow(FHost->ParentHandle());
  FForm.Show();
  FForm.ProcessEvents();
}
