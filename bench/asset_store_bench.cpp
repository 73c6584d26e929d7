// Time to resolve and decompress every asset of the real store once, as a
// browser loading the page would ask for them, per megabyte served.
//
//   build/zavrek_asset_store_bench [passes]

#include "assets/asset_store.hpp"
#include "assets/request_resolution.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Text that is no number makes atoi return 0, which is raised to 1, so pass_ms always holds a
    // value for the median and the extremes.
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string origin = "zavrek://app";

    std::vector<std::string> urls;
    std::size_t stored_bytes = 0;
    for (const auto& entry : zavrek::assets::entries()) {
        urls.push_back(origin + std::string(entry.key));
        stored_bytes += entry.size;
    }

    std::vector<double> pass_ms;
    std::size_t served_bytes = 0;
    for (int pass = 0; pass < passes; ++pass) {
        // Starts again at zero so that the total is of one pass, to match the median it divides.
        served_bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& url : urls) {
            served_bytes += zavrek::resolve_request(url, origin).body.size();
        }
        const auto stop = std::chrono::steady_clock::now();
        pass_ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(pass_ms.begin(), pass_ms.end());
    // Takes the upper middle value for an even count: 4 passes read index 2, 15 read index 7.
    const double median = pass_ms[pass_ms.size() / 2];
    const double megabytes = static_cast<double>(served_bytes) / (1024.0 * 1024.0);

    std::printf("assets: %zu, stored %.3f MiB, served %.3f MiB\n", urls.size(),
                static_cast<double>(stored_bytes) / (1024.0 * 1024.0), megabytes);
    std::printf("whole store, median of %d passes: %.2f ms (fastest %.2f, slowest %.2f)\n", passes,
                median, pass_ms.front(), pass_ms.back());
    std::printf("per megabyte served: %.2f ms/MiB\n", median / megabytes);
    return 0;
}
