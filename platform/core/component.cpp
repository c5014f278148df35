/*
 * Keeps a tree of components in which each owner holds raw pointers to what it owns and deletes
 * them when it dies. InsertComponent and RemoveComponent keep the owner's list and each child's
 * FOwner in step, then call Notification on the owner. SetName checks a name against the owner's
 * list. Each component holds a token whose weak copies expire when its destructor starts.
 * BeginLoading and EndLoading walk the owned tree, setting csLoading going down and calling Loaded
 * on children before their owner.
 */
#include "platform/core/component.h"

#include <algorithm>
#include <cctype>

#include "platform/io/ascii.h"

namespace Zop_platform {

namespace {

// Only ASCII letters, digits and '_' pass, whatever the C locale, because the c < 0x80 test
// rejects other bytes; a leading digit fails the first check.
bool IsIdentifier(const std::string& s) {
  if (s.empty()) return false;
  const auto first = static_cast<unsigned char>(s[0]);
  if (!(std::isalpha(first) || first == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x80 && (std::isalnum(c) || c == '_');
  });
}

}  // namespace

std::string ComponentErrorText(const std::string& name, const std::string& text) {
  return "Component \"" + name + "\": " + text;
}

// The token is the only owner of the int, so weak copies expire once FLife is reset. A new
// component has no name, so joining the owner never meets a duplicate.
TComponent::TComponent(TComponent* AOwner) : FLife(std::make_shared<int>(0)) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState.Include(csDestroying);
  // Expired before the children go, so references to this component already read null while they
  // are destroyed.
  FLife.reset();
  // The most recently added component goes first; each is taken off the
  // list before it is deleted, so its destructor finds no owner.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    FComponents.pop_back();
    c->FOwner = nullptr;
    delete c;
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& NewName) {
  // A change of letter case alone goes on: FindComponent then finds this component itself, which
  // is allowed.
  if (NewName == FName) return;
  if (!NewName.empty()) {
    if (!IsIdentifier(NewName)) throw EComponentError("\"" + NewName + "\" is not a valid component name");
    if (FOwner) {
      TComponent* other = FOwner->FindComponent(NewName);
      if (other && other != this) throw EComponentError("A component named \"" + NewName + "\" already exists");
    }
  }
  FName = NewName;
}

TComponent* TComponent::Components(int32_t Index) const {
  if (Index < 0 || Index >= ComponentCount()) return nullptr;
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameTextAscii(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent == this || AComponent->FOwner == this) return;
  // Checked before leaving the former owner, so a duplicate name throws with ownership unchanged.
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
    throw EComponentError("A component named \"" + AComponent->FName + "\" already exists");
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  AComponent->FOwner = nullptr;
  Notification(AComponent, opRemove);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetComponentStateFlag(csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::BeginLoading() {
  FComponentState.Include(csLoading);
  for (TComponent* c : FComponents) c->BeginLoading();
}

void TComponent::EndLoading() {
  // A Loaded override may add or delete components: walk a snapshot of
  // references that go null for components deleted on the way.
  std::vector<TComponentRef<TComponent>> owned(FComponents.begin(), FComponents.end());
  for (const auto& ref : owned)
    if (TComponent* c = ref.Get()) c->EndLoading();
  Loaded();
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool On) {
  if (On)
    FComponentState.Include(Flag);
  else
    FComponentState.Exclude(Flag);
}

}  // namespace Zop_platform
