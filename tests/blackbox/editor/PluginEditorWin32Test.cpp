// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's editor on Windows alone: the window class each DLL
// registers for its editors.
#include "tests/support/PluginEditorFixture.h"
#include "tests/support/Win32TestHost.h"

namespace {

using TEditorWindowClass = TPluginEditorFixture;

// Both builds in one host: each DLL has a class of its own, which goes with
// its last editor while the other's stays and keeps working.
TEST_F(TEditorWindowClass, IsTheDllsOwnAndGoesWithItsLastEditor) {
  TWin32TestHost monoHost(HostLeft + HostWidth, HostTop, HostWidth, HostHeight);
  QorHost::RecordingHost monoRecorder;
  const QorHost::PluginLibrary monoLibrary(QOR_MONO_PLUGIN);
  QorHost::PluginInstance mono(monoLibrary, monoRecorder);
  mono.Open();
  ASSERT_EQ(OpenEditor(), 1);
  ASSERT_EQ(mono.Dispatch(QorHost::effEditOpen, 0, 0, reinterpret_cast<void*>(monoHost.ParentHandle())), 1);
  ASSERT_EQ(monoHost.ChildrenOfHostWindow().size(), 1u);

  const TWindowClass stereoClass = TWin32TestHost::ClassOf(EditorWindow());
  const TWindowClass monoClass = TWin32TestHost::ClassOf(monoHost.ChildrenOfHostWindow().front());
  EXPECT_NE(stereoClass.Instance, monoClass.Instance) << "each class is registered by its own DLL";
  EXPECT_NE(stereoClass.Name, monoClass.Name);

  // A second editor of the same DLL shares its class until both are gone.
  TWin32TestHost secondHost(HostLeft, HostTop + HostHeight, HostWidth, HostHeight);
  QorHost::RecordingHost secondRecorder;
  QorHost::PluginInstance second(*FLibrary, secondRecorder);
  second.Open();
  ASSERT_EQ(second.Dispatch(QorHost::effEditOpen, 0, 0, reinterpret_cast<void*>(secondHost.ParentHandle())), 1);
  EXPECT_EQ(TWin32TestHost::ClassOf(secondHost.ChildrenOfHostWindow().front()).Name, stereoClass.Name);
  second.Dispatch(QorHost::effEditClose);
  EXPECT_TRUE(TWin32TestHost::IsRegistered(stereoClass)) << "an editor of the DLL is still open";

  EXPECT_EQ(CloseEditor(), 0);
  EXPECT_FALSE(TWin32TestHost::IsRegistered(stereoClass));
  EXPECT_TRUE(TWin32TestHost::IsRegistered(monoClass));

  mono.SetParameter(0, 0.25f);
  mono.Dispatch(QorHost::effEditIdle);
  const TWindowId monoEditor = monoHost.ChildrenOfHostWindow().front();
  EXPECT_TRUE(NeedleAt(monoHost.ReadImage(monoEditor, EditorWidth, EditorHeight), 90.0f));
  mono.Dispatch(QorHost::effEditClose);
  EXPECT_FALSE(TWin32TestHost::IsRegistered(monoClass));
}

// The class also goes when the host destroyed the editor's window first and
// when the plug-in is closed with its editor open.
TEST_F(TEditorWindowClass, GoesWhateverEndsTheEditor) {
  ASSERT_EQ(OpenEditor(), 1);
  const TWindowClass windowClass = TWin32TestHost::ClassOf(EditorWindow());
  FHost->DestroyHostWindow();
  EXPECT_TRUE(TWin32TestHost::IsRegistered(windowClass)) << "the editor is not closed yet";
  CloseEditor();
  EXPECT_FALSE(TWin32TestHost::IsRegistered(windowClass));

  TWin32TestHost otherHost(HostLeft, HostTop, HostWidth, HostHeight);
  ASSERT_EQ(OpenEditor(otherHost.ParentHandle()), 1);
  EXPECT_TRUE(TWin32TestHost::IsRegistered(windowClass)) << "registered again under the same name";
  FPlugin->Close();
  EXPECT_FALSE(TWin32TestHost::IsRegistered(windowClass));
}

// A class of the DLL's name left by an earlier load at the same address
// (one that ended without closing its editor) does not stop the editor: the
// DLL puts its own class in its place, and it still goes with the editor.
TEST_F(TEditorWindowClass, ReplacesAClassAnEarlierLoadLeftBehind) {
  ASSERT_EQ(OpenEditor(), 1);
  const TWindowClass windowClass = TWin32TestHost::ClassOf(EditorWindow());
  CloseEditor();
  TWin32TestHost::RegisterLeftover(windowClass);
  ASSERT_TRUE(TWin32TestHost::IsRegistered(windowClass));

  ASSERT_EQ(OpenEditor(), 1);
  FPlugin->SetParameter(0, 0.25f);
  FPlugin->Dispatch(QorHost::effEditIdle);
  EXPECT_TRUE(NeedleAt(EditorImage(), 90.0f))
      << "the editor's window runs the DLL's own procedure";
  CloseEditor();
  EXPECT_FALSE(TWin32TestHost::IsRegistered(windowClass));
}

}  // namespace
