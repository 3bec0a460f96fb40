// Stroke-to-shape fitting at pen-up: fitStrokeToShape on 500-point strokes of each shape at level 2
// (the goal is under 1 ms each, the free curve being the longest road: every shape is tried first), and
// on 150 to 20,000 points. The ellipse fit against OpenCV's fitEllipse and fitEllipseDirect on the same
// resampled points when OpenCV is installed: ours is the whole shape (direct conic fit, every point
// moved onto the ellipse), theirs the conic fit alone; the centre and axis errors of both against the
// generating ellipse are printed after the table. Ours includes the resampling of the 500 samples;
// OpenCV is given the resampled points. The free curve's banded solve against Eigen's dense
// LDLT of the same system (the dense form is what the method states; the band gives the same points).

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Tools/Fitting/ConfigurableEllipse.h"
#include "Tools/Fitting/Kcurve.h"
#include "Tools/Fitting/ShapeFitting.h"

#ifdef QS_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using PredictedPath::PathPoint;

enum Shape { kLine, kTriangle, kRectangle, kEllipse, kFree };
const char* const kShapeNames[] = {"line", "triangle", "rectangle", "ellipse", "free"};

// The generating ellipse of the ellipse strokes.
constexpr double kCx = 1500;
constexpr double kCy = 900;
constexpr double kA = 260;
constexpr double kB = 150;
constexpr double kTurn = 0.5;  // radians

// A point of the closed outline of the shape at parameter t in [0, 1].
void outline(Shape shape, double t, double& x, double& y) {
    const auto along = [&](const double (*corners)[2], int n) {
        const double s = t * n;
        const int side = std::min(n - 1, static_cast<int>(s));
        const double u = s - side;
        const double* a = corners[side];
        const double* b = corners[(side + 1) % n];
        x = a[0] + u * (b[0] - a[0]);
        y = a[1] + u * (b[1] - a[1]);
    };
    switch (shape) {
        case kLine:
            x = 300 + 900 * t;
            y = 400 + 60 * t;
            return;
        case kTriangle: {
            static const double corners[3][2] = {{400, 300}, {900, 300}, {650, 733}};
            along(corners, 3);
            return;
        }
        case kRectangle: {
            static const double corners[4][2] = {{400, 300}, {1000, 300}, {1000, 700}, {400, 700}};
            along(corners, 4);
            return;
        }
        case kEllipse: {
            const double angle = 2 * std::numbers::pi * t;
            const double ex = kA * std::cos(angle);
            const double ey = kB * std::sin(angle);
            x = kCx + std::cos(kTurn) * ex - std::sin(kTurn) * ey;
            y = kCy + std::sin(kTurn) * ex + std::cos(kTurn) * ey;
            return;
        }
        case kFree:
            x = 300 + 800 * t;
            y = 500 + 120 * std::sin(9 * t) + 40 * std::sin(23 * t);
            return;
    }
}

// count pen samples along the shape with 0.7 units of noise, as a hand on a tablet gives them.
std::vector<PathPoint> stroke(Shape shape, int count) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.7);
    std::vector<PathPoint> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / (count - 1);
        double x = 0;
        double y = 0;
        outline(shape, t, x, y);
        points.push_back({static_cast<float>(x + noise(random)), static_cast<float>(y + noise(random)),
                          {static_cast<float>(0.2 + 0.6 * t), 1.2f, 0.3f}});
    }
    return points;
}

void BM_FitStroke(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const std::vector<PathPoint> input = stroke(shape, static_cast<int>(state.range(1)));
    state.SetLabel(kShapeNames[shape]);
    for (auto _ : state) {
        std::vector<PathPoint> result = PredictedPath::fitStrokeToShape(input, true, PredictedPath::shapeFitParameters(2));
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_FitStroke)
    ->ArgsProduct({{kLine, kTriangle, kRectangle, kEllipse, kFree}, {500}})
    ->ArgsProduct({{kEllipse, kFree}, {150, 2000, 20000}})
    ->Unit(benchmark::kMicrosecond);

const std::vector<PathPoint>& ellipseStroke() {
    static const std::vector<PathPoint> points = stroke(kEllipse, 500);
    return points;
}

// The resampled points of the ellipse stroke: what our conic fit sees, and what OpenCV is given.
[[maybe_unused]] const std::vector<PathPoint>& ellipsePoints() {
    static const std::vector<PathPoint> points = [] {
        PredictedPath::ConfigurableEllipse ellipse(ellipseStroke(), false, 10, 0.2f);
        ellipse.resample(ellipseStroke(), 10);  // the shape's own points have moved onto the ellipse
        return ellipse.points();
    }();
    return points;
}

void BM_EllipseFit_ours(benchmark::State& state) {
    for (auto _ : state) {
        PredictedPath::ConfigurableEllipse ellipse(ellipseStroke(), false, 10, 0.2f);
        benchmark::DoNotOptimize(ellipse.semiMajor());
    }
}
BENCHMARK(BM_EllipseFit_ours)->Name("BM_EllipseFit/ours")->Unit(benchmark::kMicrosecond);

#ifdef QS_HAVE_OPENCV
std::vector<cv::Point2f> cvPoints() {
    std::vector<cv::Point2f> points;
    for (const PathPoint& p : ellipsePoints()) {
        points.emplace_back(p.x, p.y);
    }
    return points;
}

void BM_EllipseFit_reference(benchmark::State& state) {
    const std::vector<cv::Point2f> points = cvPoints();
    for (auto _ : state) {
        const cv::RotatedRect box = cv::fitEllipse(points);
        benchmark::DoNotOptimize(box.size.width);
    }
}
BENCHMARK(BM_EllipseFit_reference)->Name("BM_EllipseFit/reference")->Unit(benchmark::kMicrosecond);

void BM_EllipseFitDirect_ours(benchmark::State& state) { BM_EllipseFit_ours(state); }
BENCHMARK(BM_EllipseFitDirect_ours)->Name("BM_EllipseFitDirect/ours")->Unit(benchmark::kMicrosecond);

void BM_EllipseFitDirect_reference(benchmark::State& state) {
    const std::vector<cv::Point2f> points = cvPoints();
    for (auto _ : state) {
        const cv::RotatedRect box = cv::fitEllipseDirect(points);
        benchmark::DoNotOptimize(box.size.width);
    }
}
BENCHMARK(BM_EllipseFitDirect_reference)->Name("BM_EllipseFitDirect/reference")->Unit(benchmark::kMicrosecond);
#endif

// A wavy open stroke without sharp corners that resamples to about n points: samples 15 units apart
// each get one point between them.
std::vector<PathPoint> wavy(int n) {
    std::vector<PathPoint> points;
    for (int i = 0; i <= n / 2; ++i) {
        const float x = 15.0f * static_cast<float>(i);
        points.push_back({x, 300 + 2 * std::sin(x / 90), {0.5f, 1.2f, 0.3f}});
    }
    return points;
}

void BM_FreeCurve_ours(benchmark::State& state) {
    const std::vector<PathPoint> input = wavy(static_cast<int>(state.range(0)));
    state.counters["points"] = static_cast<double>(PredictedPath::Kcurve(input, 10, 800).points().size());
    for (auto _ : state) {
        PredictedPath::Kcurve curve(input, 10, 800);
        benchmark::DoNotOptimize(curve.error());
    }
}
BENCHMARK(BM_FreeCurve_ours)->Name("BM_FreeCurve/ours")->Arg(100)->Arg(300)->Arg(600)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same fit with the literal dense system and Eigen's dense LDLT.
void BM_FreeCurve_reference(benchmark::State& state) {
    const std::vector<PathPoint> input = wavy(static_cast<int>(state.range(0)));
    PredictedPath::Kcurve probe(input, 10, 800);
    probe.resample(input, 10);
    const std::vector<PathPoint> points = probe.points();
    const auto n = static_cast<Eigen::Index>(points.size());
    const double lambda = 800;
    const double mu = 10;
    for (auto _ : state) {
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
        Eigen::MatrixX2d r = Eigen::MatrixX2d::Zero(n, 2);
        Eigen::MatrixX2d p(n, 2);
        for (Eigen::Index i = 0; i < n; ++i) {
            p(i, 0) = points[static_cast<std::size_t>(i)].x;
            p(i, 1) = points[static_cast<std::size_t>(i)].y;
        }
        const double third[4] = {1, -3, 3, -1};
        for (Eigen::Index k = 0; k + 3 < n; ++k) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    a(k + i, k + j) += 2 * lambda * third[i] * third[j];
                }
            }
        }
        for (Eigen::Index k = 1; k < n; ++k) {
            a(k - 1, k - 1) += 2 * mu;
            a(k, k) += 2 * mu;
            a(k - 1, k) -= 2 * mu;
            a(k, k - 1) -= 2 * mu;
            r.row(k - 1) -= 2 * mu * (p.row(k) - p.row(k - 1));
            r.row(k) += 2 * mu * (p.row(k) - p.row(k - 1));
        }
        for (const Eigen::Index fixed : {Eigen::Index{0}, n - 1}) {
            for (Eigen::Index i = 0; i < n; ++i) {
                if (i != fixed) {
                    r.row(i) -= a(i, fixed) * p.row(fixed);
                    a(i, fixed) = 0;
                }
            }
            a.row(fixed).setZero();
            a(fixed, fixed) = 1;
            r.row(fixed) = p.row(fixed);
        }
        const Eigen::MatrixX2d x = p + a.ldlt().solve(r - a * p);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_FreeCurve_reference)->Name("BM_FreeCurve/reference")->Arg(100)->Arg(300)->Arg(600)->Arg(1000)->Unit(benchmark::kMicrosecond);

// How far each fit lands from the generating ellipse.
void printEllipseAccuracy() {
    PredictedPath::ConfigurableEllipse ellipse(ellipseStroke(), false, 10, 0.2f);
    std::printf("\nellipse fit against the generating ellipse (centre offset, semi-axis errors):\n");
    std::printf("  %-22s %8.3f %8.3f %8.3f\n", "ours", std::hypot(ellipse.centerX() - kCx, ellipse.centerY() - kCy),
                ellipse.semiMajor() - kA, ellipse.semiMinor() - kB);
#ifdef QS_HAVE_OPENCV
    const std::vector<cv::Point2f> points = cvPoints();
    const auto report = [](const char* name, const cv::RotatedRect& box) {
        const double major = std::max(box.size.width, box.size.height) / 2;
        const double minor = std::min(box.size.width, box.size.height) / 2;
        std::printf("  %-22s %8.3f %8.3f %8.3f\n", name, std::hypot(box.center.x - kCx, box.center.y - kCy),
                    major - kA, minor - kB);
    };
    report("OpenCV fitEllipse", cv::fitEllipse(points));
    report("OpenCV fitEllipseDirect", cv::fitEllipseDirect(points));
#endif
}

}  // namespace

int main(int argc, char** argv) {
    PredictedPath::setFitTrace(nullptr);
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    printEllipseAccuracy();
    for (const char* name : {"BM_FitStroke/0/500", "BM_FitStroke/1/500", "BM_FitStroke/2/500", "BM_FitStroke/3/500",
                             "BM_FitStroke/4/500"}) {
        const double us = reporter.time(name);
        if (us > 0) {
            std::printf("%-22s %8.1f us (goal under 1000 us)\n", name, us);
        }
    }
    return 0;
}
