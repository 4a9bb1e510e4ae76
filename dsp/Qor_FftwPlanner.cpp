// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_FftwPlanner.h"

#include <map>

#include "common/Qor_Exception.h"

namespace {

// Owns the plans of one float width; destroyed at process end.
template <class T>
class TFftwPlanCache {
 public:
  // Imported before the first lookup, since PlansOf asks for wisdom-only plans first; an order
  // that the wisdom lacks still gets an estimated plan.
  TFftwPlanCache() { TFftw<T>::ImportWisdom(EmbeddedFftwWisdom<T>()); }
  ~TFftwPlanCache() {
    for (auto& [order, plans] : FPlans) {
      TFftw<T>::Destroy(plans.Forward);
      TFftw<T>::Destroy(plans.Inverse);
    }
    // The planner's own memory (wisdom, twiddles) would outlive an unloaded plug-in.
    TFftw<T>::Cleanup();
  }

  const TFftwPlans<T>& PlansOf(std::int32_t order) {
    auto found = FPlans.find(order);
    if (found != FPlans.end()) return found->second;
    // FFTW_WISDOM_ONLY makes the planner return null instead of measuring when no wisdom matches.
    TFftwPlans<T> plans = MakeFftwPlans<T>(order, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (!plans.Forward || !plans.Inverse) {
      // One direction may have succeeded alone; it is destroyed before the estimate overwrites its
      // handle.
      if (plans.Forward) TFftw<T>::Destroy(plans.Forward);
      if (plans.Inverse) TFftw<T>::Destroy(plans.Inverse);
      plans = MakeFftwPlans<T>(order, FFTW_ESTIMATE);
    }
    if (!plans.Forward || !plans.Inverse) throw Exception(FormatText("No FFT plan for order %d", order));
    // Map nodes never move, so references handed out earlier survive later insertions.
    return FPlans.emplace(order, plans).first->second;
  }

 private:
  std::map<std::int32_t, TFftwPlans<T>> FPlans;
};

}  // namespace

std::mutex& FftwPlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

template <class T>
const TFftwPlans<T>& SharedFftwPlans(std::int32_t order) {
  // Taken before the cache exists, so its constructor's wisdom import runs under the lock too.
  std::lock_guard lock(FftwPlannerMutex());
  static TFftwPlanCache<T> cache;
  return cache.PlansOf(order);
}

template const TFftwPlans<float>& SharedFftwPlans<float>(std::int32_t);
template const TFftwPlans<double>& SharedFftwPlans<double>(std::int32_t);
