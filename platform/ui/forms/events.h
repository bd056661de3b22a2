// Events of forms and controls. A class declares its events as members in
// the order the runtime numbers them; each member takes its number (1, 2,
// ...) from the declaration order as it is constructed. A host binds a
// handler either to the member (typed) or by number, with the arguments
// handed over by reference (a handler may change a by-reference argument
// such as KeyAscii or Cancel).
//
//   class CmdX : public UserControl {
//    public:
//     Event<> Click{*this};                       // 1
//     Event<> DblClick{*this};                    // 2
//     Event<short, short> KeyDown{*this};         // 3
//   };
//   button.Click.bind([&] { ... });
//   button.bindEvent(3, [&](EventArgs& a) { *a.arg<short>(0) = 0; });
#pragma once

#include <functional>
#include <typeinfo>
#include <vector>

namespace kv::ui::forms {

// The arguments of one raised event, by reference.
class EventArgs {
 public:
  size_t size() const { return args_.size(); }
  // The argument at `index` as T; null when there is none or it is of
  // another type.
  template <class T>
  T* arg(size_t index) {
    if (index >= args_.size() || *args_[index].first != typeid(T)) return nullptr;
    return static_cast<T*>(args_[index].second);
  }
  template <class T>
  void add(T& value) {
    args_.emplace_back(&typeid(T), &value);
  }

 private:
  std::vector<std::pair<const std::type_info*, void*>> args_;
};

class EventBase;

// The events of one object, numbered in declaration order.
class EventSource {
 public:
  EventSource() = default;
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;
  // False when there is no event of that number.
  bool bindEvent(int number, std::function<void(EventArgs&)> handler);
  int eventCount() const { return static_cast<int>(events_.size()); }

 private:
  friend class EventBase;
  std::vector<EventBase*> events_;
};

class EventBase {
 public:
  int number() const { return number_; }

 protected:
  explicit EventBase(EventSource& owner) : number_(static_cast<int>(owner.events_.size()) + 1) {
    owner.events_.push_back(this);
  }
  EventBase(const EventBase&) = delete;
  EventBase& operator=(const EventBase&) = delete;
  void raiseGeneric(EventArgs& args) {
    for (auto& h : generic_) h(args);
  }

 private:
  friend class EventSource;
  int number_;
  std::vector<std::function<void(EventArgs&)>> generic_;
};

inline bool EventSource::bindEvent(int number, std::function<void(EventArgs&)> handler) {
  if (number < 1 || number > static_cast<int>(events_.size())) return false;
  events_[static_cast<size_t>(number - 1)]->generic_.push_back(std::move(handler));
  return true;
}

template <class... Args>
class Event : public EventBase {
 public:
  explicit Event(EventSource& owner) : EventBase(owner) {}
  void bind(std::function<void(Args&...)> handler) { typed_.push_back(std::move(handler)); }
  bool bound() const { return !typed_.empty(); }
  // RaiseEvent: every handler in turn, typed ones first.
  void operator()(Args&... args) {
    for (auto& h : typed_) h(args...);
    EventArgs a;
    (a.add(args), ...);
    raiseGeneric(a);
  }
  // For arguments passed by value.
  void raise(Args... args) { (*this)(args...); }

 private:
  std::vector<std::function<void(Args&...)>> typed_;
};

}  // namespace kv::ui::forms
