/*
 * Tests TComponent's ownership tree, names, state passed down to owned components, expiring
 * references, Assign and error texts. An owner destroys the components registered with it, newest
 * first. Each of those in turn destroys the components it owns. Deleting a component or moving it
 * to another owner updates the owner's list. LoggingComponent writes to one log shared by each
 * test, so the order of destructions and Loaded calls can be compared as a single vector.
 */
#include "platform/core/component.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zop_platform;

namespace {

// Records its destruction and its Loaded call in a shared log.
class LoggingComponent : public TComponent {
 public:
  // Keeps the log by reference, so the vector must outlive the component; each test declares it
  // first.
  LoggingComponent(TComponent* owner, std::string tag, std::vector<std::string>& log)
      : TComponent(owner), FTag(std::move(tag)), FLog(log) {}
  // This body runs before the base destructor frees the owned components. That is why "~owner"
  // comes first in the log, ahead of its children.
  ~LoggingComponent() override { FLog.push_back("~" + FTag); }
  void Loaded() override {
    // Runs the base Loaded first, then logs.
    TComponent::Loaded();
    FLog.push_back("loaded " + FTag);
  }

 private:
  std::string FTag;
  std::vector<std::string>& FLog;
};

}  // namespace

TEST(Component, OwnerDeletesOwnedComponentsNewestFirst) {
  std::vector<std::string> log;
  {
    LoggingComponent owner(nullptr, "owner", log);
    new LoggingComponent(&owner, "a", log);
    auto* b = new LoggingComponent(&owner, "b", log);
    new LoggingComponent(b, "b1", log);  // owned by an owned component
    new LoggingComponent(&owner, "c", log);
    EXPECT_EQ(owner.ComponentCount(), 3);
  }
  // b1 goes while b is being destroyed, so it appears after "~b" and before "~a".
  EXPECT_EQ(log, (std::vector<std::string>{"~owner", "~c", "~b", "~b1", "~a"}));
}

TEST(Component, DeletingAnOwnedComponentFirstUnregistersIt) {
  std::vector<std::string> log;
  {
    TComponent owner(nullptr);
    auto* a = new LoggingComponent(&owner, "a", log);
    auto* b = new LoggingComponent(&owner, "b", log);
    // Deleting a removes it from the owner's list, so the owner destroys only b later; an index
    // past the end gives nullptr.
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
    EXPECT_EQ(owner.Components(1), nullptr);
  }
  // Each destroyed exactly once (a second delete would also show under the
  // address sanitizer).
  EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b"}));
}

TEST(Component, OwnershipMovesBetweenOwners) {
  TComponent first(nullptr), second(nullptr);
  auto* c = new TComponent(&first);
  // Inserting into a second owner takes the component out of the first one's list.
  second.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 1);
  // Once removed, c has no owner, so the test must delete it itself.
  second.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  delete c;
  EXPECT_EQ(second.ComponentCount(), 0);
}

TEST(Component, NamesAreIdentifiersUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("GeoMap1");
  // Lookup ignores case, and so does the uniqueness check that rejects "GEOMAP1".
  EXPECT_EQ(owner.FindComponent("geomap1"), a);
  EXPECT_THROW(b->SetName("GEOMAP1"), EComponentError);
  // A refused name leaves the previous name, here the empty one, in place.
  EXPECT_EQ(b->Name(), "");
  // Refused: a leading digit, a space, a hyphen, and bytes outside ASCII.
  for (const char* bad : {"1map", "geo map", "a-b", "Gr\xC3\xBC"}) EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
  b->SetName("_map2");
  EXPECT_EQ(b->Name(), "_map2");
  // Clearing the name also takes the component out of lookup by its old name.
  a->SetName("");  // an empty name is always allowed
  EXPECT_EQ(owner.FindComponent("GeoMap1"), nullptr);
}

TEST(Component, DesigningAndLoadingStatesReachOwnedComponents) {
  std::vector<std::string> log;
  LoggingComponent owner(nullptr, "owner", log);
  auto* child = new LoggingComponent(&owner, "child", log);

  owner.SetDesigning(true);
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
  // With false as the second argument, only the owner leaves the designing state; the child keeps
  // it.
  owner.SetDesigning(false, false);
  EXPECT_FALSE(owner.ComponentState().Contains(csDesigning));
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));

  owner.BeginLoading();
  EXPECT_TRUE(owner.ComponentState().Contains(csLoading));
  EXPECT_TRUE(child->ComponentState().Contains(csLoading));
  // EndLoading clears csLoading on the whole tree and calls Loaded on the child before the owner.
  owner.EndLoading();
  EXPECT_FALSE(owner.ComponentState().Contains(csLoading));
  EXPECT_FALSE(child->ComponentState().Contains(csLoading));
  EXPECT_EQ(log, (std::vector<std::string>{"loaded child", "loaded owner"}));
}

TEST(Component, ReferencesExpireWithTheComponent) {
  TComponent owner(nullptr);
  auto* c = new TComponent(&owner);
  // The reference turns null, and tests false, once the component it names is deleted.
  TComponentRef<TComponent> ref(c);
  EXPECT_EQ(ref.Get(), c);
  delete c;
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_FALSE(ref);
}

namespace {

class TSample : public TComponent {
 public:
  using TComponent::TComponent;
  int Value = 0;
  // Copies only from another TSample. Any other source, null included, falls to the base class,
  // which throws EConvertError naming both classes.
  void Assign(const TPersistent* Source) override {
    if (auto* s = dynamic_cast<const TSample*>(Source)) {
      Value = s->Value;
      return;
    }
    TComponent::Assign(Source);
  }
};

}  // namespace

TEST(Component, AssignCopiesItsOwnKindAndRefusesOthers) {
  TSample a(nullptr), b(nullptr);
  a.Value = 7;
  b.Assign(&a);
  EXPECT_EQ(b.Value, 7);
  TComponent plain(nullptr);
  EXPECT_EQ(plain.ClassName(), "TComponent");
  try {
    b.Assign(&plain);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TSample");
  }
  EXPECT_THROW(b.Assign(nullptr), EConvertError);
}

TEST(Component, ErrorTextsNameTheComponentInOneShape) {
  EXPECT_EQ(ComponentErrorText("GeoMap1", "insufficient memory"), "Component \"GeoMap1\": insufficient memory");
  EXPECT_EQ(ComponentErrorText("", "x"), "Component \"\": x");
}
