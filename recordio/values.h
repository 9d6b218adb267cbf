// The variables a transfer reads into or writes from, by reference, one by one or as lists.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace recordio {

// A reference to one value or a run of values of one kind.
using ValueRef = std::variant<int*, double*, float*, std::string*, std::span<int>,
                              std::span<double>, std::span<float>, std::span<std::string>>;
using ConstValueRef = std::variant<const int*, const double*, const float*, const std::string*,
                                   std::string_view, std::span<const int>, std::span<const double>,
                                   std::span<const float>, std::span<const std::string>>;

// A list of destinations built up in a loop, for lists that are not a fixed set of
// variables (e.g. one row of several arrays): list.add(a(i, j)) per element.
class ValueList {
 public:
  void clear() { refs_.clear(); }
  void reserve(std::size_t n) { refs_.reserve(n); }
  void add(int& v) { refs_.emplace_back(&v); }
  void add(double& v) { refs_.emplace_back(&v); }
  void add(float& v) { refs_.emplace_back(&v); }
  void add(std::string& v) { refs_.emplace_back(&v); }
  void add(std::span<int> v) { refs_.emplace_back(v); }
  void add(std::span<double> v) { refs_.emplace_back(v); }
  void add(std::span<float> v) { refs_.emplace_back(v); }
  const std::vector<ValueRef>& refs() const { return refs_; }

 private:
  std::vector<ValueRef> refs_;
};

// The same for output: values are copied in, so temporaries (d - minimum_depth) are fine.
class OutputList {
 public:
  void clear() {
    ints_.clear();
    reals_.clear();
    kinds_.clear();
  }
  void add(int v) {
    ints_.push_back(v);
    kinds_.push_back(Kind::kInt);
  }
  void add(double v) {
    reals_.push_back(v);
    kinds_.push_back(Kind::kReal);
  }
  void add(std::string v) {
    texts_.push_back(std::move(v));
    kinds_.push_back(Kind::kText);
  }
  enum class Kind : std::uint8_t { kInt, kReal, kText };
  const std::vector<Kind>& kinds() const { return kinds_; }
  const std::vector<int>& ints() const { return ints_; }
  const std::vector<double>& reals() const { return reals_; }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<int> ints_;
  std::vector<double> reals_;
  std::vector<std::string> texts_;
  std::vector<Kind> kinds_;
};

// Each kind of variable as the ValueRef or ConstValueRef that the transfers take (fixed-column
// and free-form).
namespace detail {
inline ValueRef to_ref(int& v) { return &v; }
inline ValueRef to_ref(double& v) { return &v; }
inline ValueRef to_ref(float& v) { return &v; }
inline ValueRef to_ref(std::string& v) { return &v; }
inline ValueRef to_ref(std::span<int> v) { return v; }
inline ValueRef to_ref(std::span<double> v) { return v; }
inline ValueRef to_ref(std::span<float> v) { return v; }
inline ValueRef to_ref(std::span<std::string> v) { return v; }
inline ValueRef to_ref(std::vector<int>& v) { return std::span<int>(v); }
inline ValueRef to_ref(std::vector<double>& v) { return std::span<double>(v); }
inline ValueRef to_ref(std::vector<float>& v) { return std::span<float>(v); }

inline ConstValueRef to_cref(const int& v) { return &v; }
inline ConstValueRef to_cref(const double& v) { return &v; }
inline ConstValueRef to_cref(const float& v) { return &v; }
inline ConstValueRef to_cref(const std::string& v) { return &v; }
inline ConstValueRef to_cref(const char* v) { return std::string_view(v); }
inline ConstValueRef to_cref(std::string_view v) { return v; }
inline ConstValueRef to_cref(std::span<const int> v) { return v; }
inline ConstValueRef to_cref(std::span<const double> v) { return v; }
inline ConstValueRef to_cref(std::span<const float> v) { return v; }
inline ConstValueRef to_cref(std::span<int> v) { return std::span<const int>(v); }
inline ConstValueRef to_cref(std::span<double> v) { return std::span<const double>(v); }
inline ConstValueRef to_cref(std::span<float> v) { return std::span<const float>(v); }
inline ConstValueRef to_cref(std::span<const std::string> v) { return v; }
inline ConstValueRef to_cref(const std::vector<int>& v) { return std::span<const int>(v); }
inline ConstValueRef to_cref(const std::vector<double>& v) { return std::span<const double>(v); }
inline ConstValueRef to_cref(const std::vector<float>& v) { return std::span<const float>(v); }
}  // namespace detail

}  // namespace recordio
