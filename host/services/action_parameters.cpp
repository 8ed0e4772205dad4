/*
 * Parameter types and values live in two maps keyed by their own heap addresses, which double as
 * the references given out. A reference is only looked up, not dereferenced, so one absent from
 * the map yields null or false.
 */
#include "services/action_parameters.h"

namespace contorneum::host {

ParamTypeRef ActionParameters::NewType() {
  auto type = std::make_unique<ParamType>();
  // Taken before the move, which leaves type null. The object itself stays put when the map
  // rehashes.
  const ParamTypeRef ref = ToRef(type.get());
  types_.emplace(ref, std::move(type));
  return ref;
}

bool ActionParameters::DisposeType(ParamTypeRef type) {
  return types_.erase(type) == 1;
}

ParamType* ActionParameters::FindType(ParamTypeRef type) {
  const auto found = types_.find(type);
  return found == types_.end() ? nullptr : found->second.get();
}

ParamValueRef ActionParameters::NewValues(ParamValues initial) {
  auto values = std::make_unique<ParamValues>(std::move(initial));
  const ParamValueRef ref = ToRef(values.get());
  values_.emplace(ref, std::move(values));
  return ref;
}

bool ActionParameters::DisposeValues(ParamValueRef values) {
  return values_.erase(values) == 1;
}

ParamValues* ActionParameters::FindValues(ParamValueRef values) {
  const auto found = values_.find(values);
  return found == values_.end() ? nullptr : found->second.get();
}

}  // namespace contorneum::host
