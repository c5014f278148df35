// TComponent: a named object that may belong to an owner.
//
// Ownership: a component created with an owner is registered with it, and
// the owner deletes the components it owns when it is destroyed, the most
// recently added first. A component deleted before its owner unregisters
// itself. A component without owner may live anywhere (on the stack, in a
// smart pointer); a component with owner must be created with `new`, unless
// it is destroyed before its owner.
//
// Component state: csLoading while the component's properties are being
// restored (BeginLoading ... Loaded), csDesigning in a designer
// (SetDesigning), csDestroying from the start of destruction on.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/enumset.h"
#include "platform/core/object.h"

namespace Zop_platform {

// An invalid or duplicate component name.
class EComponentError : public std::runtime_error {
 public:
  explicit EComponentError(const std::string& message) : std::runtime_error(message) {}
};

// The text of an error raised by the component named `name`, in the one
// shape every component's messages take:
//   Component "GeoMap1": insufficient memory
std::string ComponentErrorText(const std::string& name, const std::string& text);

enum TComponentStateFlag : uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TEnumSet<TComponentStateFlag>;

enum TOperation : uint8_t { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Empty, or an identifier (letter or '_', then letters, digits, '_')
  // unique among the owner's components (letter case ignored); otherwise
  // EComponentError and the name stays.
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& NewName);

  TComponent* Owner() const { return FOwner; }
  int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
  // 0-based, in the order of insertion; nullptr out of range.
  TComponent* Components(int32_t Index) const;
  // The owned component of that name (letter case ignored), or nullptr.
  TComponent* FindComponent(const std::string& AName) const;

  // Take over / give up ownership of `AComponent` (which leaves its former
  // owner first). RemoveComponent of a component not owned does nothing.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponentState ComponentState() const { return FComponentState; }
  // Sets or clears csDesigning here and, by default, in every owned
  // component.
  void SetDesigning(bool Value, bool SetChildren = true);
  // Restoring properties: BeginLoading sets csLoading here and in every
  // owned component; EndLoading calls Loaded on the owned components, then
  // on this one. Loaded clears csLoading; overrides finish their set-up
  // after calling the inherited Loaded.
  void BeginLoading();
  void EndLoading();
  virtual void Loaded();

  // A free-for-all integer, as hosts use it.
  int32_t Tag = 0;

  // Lifetime token: expires when the destruction of this component begins.
  std::weak_ptr<const void> LifeToken() const { return FLife; }

 protected:
  // Called on the owner when a component is inserted into or removed from
  // its list.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  void SetComponentStateFlag(TComponentStateFlag Flag, bool On);

 private:
  std::string FName;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  TComponentState FComponentState;
  std::shared_ptr<const void> FLife;
};

// A pointer to a component that becomes null when the component is
// destroyed (events queued for it, components that refer to others).
template <typename T>
class TComponentRef {
 public:
  TComponentRef() = default;
  TComponentRef(T* c) : FPtr(c), FLife(c ? c->LifeToken() : std::weak_ptr<const void>{}) {}
  T* Get() const { return FLife.expired() ? nullptr : FPtr; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* FPtr = nullptr;
  std::weak_ptr<const void> FLife;
};

}  // namespace Zop_platform
