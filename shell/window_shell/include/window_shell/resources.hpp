#pragma once
// Resources a command hands to the page by id (an update found by the updater, for instance): the page holds the
// id and releases it with "plugin:resources|close". Ids start at 1 and are never reused within a run.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ws {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mu_);
    const std::uint64_t rid = next_++;
    map_.emplace(rid, std::move(resource));
    return rid;
  }
  // The resource of this id when it is of type T, else null.
  template <class T>
  std::shared_ptr<T> get(std::uint64_t rid) const {
    std::lock_guard lock(mu_);
    auto it = map_.find(rid);
    return it == map_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  // False when no resource has this id. Work that holds the resource keeps it alive until it ends.
  bool close(std::uint64_t rid) {
    std::lock_guard lock(mu_);
    return map_.erase(rid) > 0;
  }
  std::size_t size() const {
    std::lock_guard lock(mu_);
    return map_.size();
  }

 private:
  mutable std::mutex mu_;
  std::uint64_t next_ = 1;
  std::unordered_map<std::uint64_t, std::shared_ptr<Resource>> map_;
};

}  // namespace ws
