// Cost of the calculator's expression engine. Evaluation of a tree of about
// 1,000 nodes that folding cannot shrink (goal: at most 50 ns per node);
// parsing of typical 20- to 200-byte expressions (goal: at least 10 MB/s);
// and the worst texts the limits let through (goal: each parsed within 10 ms).
#include <benchmark/benchmark.h>

#include "core/objects/calc_expression.h"

#include <string>
#include <vector>

namespace {

int count_nodes(const CalcNode *root) {
    int count = 0;
    std::vector<const CalcNode *> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const CalcNode *node = stack.back();
        stack.pop_back();
        ++count;
        if (node->left) stack.push_back(node->left);
        if (node->right) stack.push_back(node->right);
    }
    return count;
}

std::string repeat(const std::string &piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// x*1+x*2+...: 250 products under a chain of sums, with units on every term.
std::string unfoldable_text() {
    std::string text;
    for (int k = 1; k <= 250; ++k) {
        if (k > 1) text += k % 3 ? "+" : "-";
        text += "x*" + std::to_string(k) + (k % 2 ? "cm" : "");
    }
    return text;
}

void BM_EvaluateUnfoldable(benchmark::State &state) {
    CalcExpression e;
    calc_init_expression(&e);
    const std::string text = unfoldable_text();
    if (calc_parse_expression(text.c_str(), &e) != 1) {
        state.SkipWithError("does not parse");
        return;
    }
    NumberValue x = {2, NUMBER_DEFINED, 0, 0, 0, 0, 0};
    calc_set_variable_value("x", &x, &e);
    int nodes = count_nodes(e.tree);
    NumberValue result;
    for (auto _ : state) {
        calc_evaluate_expression(&e, nullptr, &result);
        benchmark::DoNotOptimize(result.value);
    }
    state.counters["nodes"] = nodes;
    state.counters["ns_per_node"] =
        benchmark::Counter((double)nodes * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    calc_free_expression(&e);
}
BENCHMARK(BM_EvaluateUnfoldable);

const char *const TYPICAL[] = {
    "1,5*2+3/4-5",
    "2*x+1-sqrt(y^2+z^2)",
    "sin(30deg)*2cm+cos(1rad)*3cm-tan(45deg)",
    "(a+b)*(c-d)/(e+f)^2+abs(-g)#3",
    "$a*$b+$c-($d/$e)*2,5+round(3.7)*floor(-1.2)",
    "sqrt(4cm2)+3cm*2-1.5E-3cm+exp(ln(2))*log(100)+asin(0.5)+acos(0.25)",
    "((1+2)*(3+4)-(5+6)*(7+8))/((9-10)*(11-12))+2^3^2-(-2)^2+7#2+true*false",
    "rand()+Rand()*2+x*y*z-atan(1)+sinh(0.5)-cosh(0.5)+tanh(0.5)+acosh(2)+asinh(2)+atanh(0.5)"
    "+trunc(-2.5)+ceil(2.5)+sign(-3)+not(false)*1+90deg+1rad-30\xC2\xB0+pi*2+w/2-v/3",
};

void BM_ParseTypical(benchmark::State &state) {
    size_t bytes = 0;
    for (const char *text : TYPICAL) bytes += std::string(text).size();
    CalcExpression e;
    calc_init_expression(&e);
    for (auto _ : state) {
        for (const char *text : TYPICAL) benchmark::DoNotOptimize(calc_parse_expression(text, &e));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
    calc_free_expression(&e);
}
BENCHMARK(BM_ParseTypical);

// Texts at the limits: length CALC_MAX_TEXT_LENGTH, nesting and depth
// CALC_MAX_DEPTH.
std::string worst_text(int which) {
    const int cap = CALC_MAX_TEXT_LENGTH, deep = CALC_MAX_DEPTH;
    std::string text;
    switch (which) {
    case 0: {  // sums of distinct variables in groups of 100
        int k = 0;
        while (text.size() < (size_t)cap - 1200) {
            if (!text.empty()) text += "*";
            text += "(";
            for (int i = 0; i < 100; ++i) text += (i ? "+v" : "v") + std::to_string(k++);
            text += ")";
        }
        break;
    }
    case 1: {  // nests of parentheses as deep as allowed, side by side
        std::string nest = repeat("(", deep) + "x" + repeat(")", deep);
        while (text.size() + nest.size() + 1 <= (size_t)cap) text += (text.empty() ? "" : "+") + nest;
        break;
    }
    case 2:  // calls as deep as allowed
        text = repeat("abs(", deep - 1) + "x" + repeat(")", deep - 1);
        break;
    case 3: {  // chains as long as allowed, side by side
        std::string chain = "(" + repeat("x+", deep - 40) + "x)";
        while (text.size() + chain.size() + 1 <= (size_t)cap) text += (text.empty() ? "" : "*") + chain;
        break;
    }
    case 4:  // one number of the greatest length
        text = std::string(cap - 1, '0') + "7";
        break;
    default:  // one name of the greatest length
        text = std::string(cap, 'a');
        break;
    }
    return text;
}

void BM_ParseWorstWithinLimits(benchmark::State &state) {
    const std::string text = worst_text((int)state.range(0));
    CalcExpression e;
    calc_init_expression(&e);
    if (calc_parse_expression(text.c_str(), &e) != 1) {
        state.SkipWithError("refused");
        calc_free_expression(&e);
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(calc_parse_expression(text.c_str(), &e));
    state.counters["bytes"] = (double)text.size();
    state.counters["nodes"] = count_nodes(e.tree);
    calc_free_expression(&e);
}
BENCHMARK(BM_ParseWorstWithinLimits)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
