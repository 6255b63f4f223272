// Cost of evaluating a compiled index key against a record, against the same key computed directly
// in C++ from the same record.  The ratio of the two is the figure that matters.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/expression.h"
#include "rt/fields.h"
#include "rt/numbers.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace {

// One table with one record, as the table engine would present it.
class OneRecord : public rt::FieldAccess {
 public:
  std::vector<std::pair<std::string, rt::Value>> fields = {
      {"NAZWA", rt::Value("Wkrętak stalowy M6"_cp852)},  // code page 852 text
      {"CENA", rt::Value(1234.5, 2)},
      {"DATA", rt::Value(rt::Date{2460000})},
  };
  uint64_t areaStamp() const override { return 1; }
  int fieldIndex(std::string_view name) const override {
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].first == name) return static_cast<int>(i);
    return -1;
  }
  rt::Value getField(int index) const override { return fields[static_cast<size_t>(index)].second; }
  void putField(int index, const rt::Value& v) override { fields[static_cast<size_t>(index)].second = v; }
  int aliasArea(std::string_view) const override { return 0; }
  int currentArea() const override { return 1; }
  void selectArea(int) override {}
};

OneRecord record;

void CompiledKey(benchmark::State& state) {
  rt::FieldAccess* previous = rt::installFieldAccess(&record);
  rt::ExpressionRef key =
      rt::compileExpression("UPPER(NAZWA)+STR(CENA,12,2)+DTOS(DATA)", rt::ExprMode::Restricted);
  if (!key) state.SkipWithError("the key does not compile");
  for (auto _ : state) benchmark::DoNotOptimize(key->eval());
  rt::installFieldAccess(previous);
}

// The same key as a C++ function of the record would compute it: field reads by position.
void DirectKey(benchmark::State& state) {
  for (auto _ : state) {
    rt::Value nazwa = record.getField(0);
    rt::Value cena = record.getField(1);
    rt::Value data = record.getField(2);
    std::string key = rt::UPPER(nazwa.text()) + rt::STR(cena.num(), 12, 2) + rt::DTOS(data.date());
    benchmark::DoNotOptimize(rt::Value(std::move(key)));
  }
}

BENCHMARK(DirectKey);
BENCHMARK(CompiledKey);

}  // namespace

BENCHMARK_MAIN();
