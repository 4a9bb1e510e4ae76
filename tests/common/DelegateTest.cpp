// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/Qor_Classes.h"

namespace {

// Checks a delegate that pairs an object with one of its member functions: calls must reach that
// object, equality must compare both halves, and a delegate lacking either half must count as
// empty. The listener records calls in plain fields, and its two handlers share a signature so
// that one event type can hold either.
struct TListener : TObject {
  int FCalls = 0;
  int FLast = 0;
  void OnFirst(TObject*, int value) { ++FCalls, FLast = value; }
  void OnSecond(TObject*, int value) { FLast = -value; }
  int Twice(int value) const { return 2 * value; }
};

using TIntEvent = TDelegate<void(TObject*, int)>;

TEST(Delegate, CallsTheBoundMemberOfTheBoundObject) {
  TListener listener;
  TIntEvent event(&listener, &TListener::OnFirst);
  ASSERT_TRUE(event);
  event(nullptr, 7);
  EXPECT_EQ(listener.FCalls, 1);
  EXPECT_EQ(listener.FLast, 7);

  // A const object can be bound here because Twice is a const member.
  const TListener constant;
  TDelegate<int(int)> twice(&constant, &TListener::Twice);
  EXPECT_EQ(twice(21), 42);
}

TEST(Delegate, EqualOnlyForSameObjectAndSameMember) {
  TListener first, second;
  const TIntEvent a(&first, &TListener::OnFirst);
  EXPECT_EQ(a, TIntEvent(&first, &TListener::OnFirst));
  EXPECT_NE(a, TIntEvent(&first, &TListener::OnSecond));
  EXPECT_NE(a, TIntEvent(&second, &TListener::OnFirst));
  EXPECT_NE(a, TIntEvent());
}

TEST(Delegate, EmptyWhenDefaultNullObjectOrNullMember) {
  TListener listener;
  // The casts give the null arguments a type, so the class and the member signature are still
  // known.
  const TIntEvent cases[] = {TIntEvent(), TIntEvent(nullptr),
                             TIntEvent(static_cast<TListener*>(nullptr), &TListener::OnFirst),
                             TIntEvent(&listener, static_cast<void (TListener::*)(TObject*, int)>(nullptr))};
  for (const TIntEvent& event : cases) {
    EXPECT_FALSE(event);
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(event, TIntEvent());
  }
}

}  // namespace
