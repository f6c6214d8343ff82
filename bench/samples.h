#pragma once
// What the sides of a benchmark measured, by name and in the order measured: a ratio pairs the
// sides of one repetition, and the figure printed is the median of those ratios, so that a slow
// moment of the machine weighs on one pair, not on a side.

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Samples
{
public:
    void record(std::initializer_list<std::pair<const char*, double>> values)
    {
        for (const auto& [name, value] : values)
            m_all[name].push_back(value);
    }
    bool measured(const char* name) const
    {
        const auto found = m_all.find(name);
        return found != m_all.end() && !found->second.empty();
    }
    double median(const char* name) const { return bench::median(m_all.at(name)); }
    // The median of the repetitions' ratios of `a` to `b`.
    double ratio(const char* a, const char* b) const
    {
        const std::vector<double>& top = m_all.at(a);
        const std::vector<double>& bottom = m_all.at(b);
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(top.size(), bottom.size()); ++i)
            ratios.push_back(top[i] / bottom[i]);
        return bench::median(ratios);
    }

private:
    std::map<std::string, std::vector<double>> m_all;
};

} // namespace kv::bench
