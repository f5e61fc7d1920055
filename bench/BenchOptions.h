// The options the data-file benchmarks read from their command line: --dir DIR (where
// their files go), --scale S (the sample's size), --repeat N (runs of each figure).
#pragma once

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kvl::bench {

// A scale of the large sample as the divisor of its documents: 1 the whole, 10 a tenth.
inline int divisorOf(double scale)
{
    return std::max(1, int(std::lround(1 / std::max(0.001, scale))));
}

struct BenchOptions
{
    QString dir;
    double scale = 1;
    int repeat = 3;

    int divisor() const { return divisorOf(scale); }

    // `defaults` where an option is not given.
    static BenchOptions read(const QStringList &args, BenchOptions defaults)
    {
        for (int i = 1; i + 1 < args.size(); ++i) {
            if (args[i] == QLatin1String("--dir"))
                defaults.dir = args[i + 1];
            else if (args[i] == QLatin1String("--scale"))
                defaults.scale = args[i + 1].toDouble();
            else if (args[i] == QLatin1String("--repeat"))
                defaults.repeat = std::max(1, args[i + 1].toInt());
        }
        return defaults;
    }
};

} // namespace kvl::bench
