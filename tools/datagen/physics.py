"""Device physics behind the generated curves.

The models are the ones LED datasheets are usually fitted with: a Shockley diode with series
resistance for the current-voltage curve, the ABC recombination model (defect, radiative and
Auger recombination) for light against current, a gently bowed linear fall of flux with
junction temperature, Gaussian or cos^m angular patterns, and a forward voltage that falls by
about 2 mV/K per junction.
"""

import math

K_OVER_Q = 8.617333262e-5  # V/K


def thermal_voltage(t_celsius):
    return K_OVER_Q * (t_celsius + 273.15)


class Diode:
    """s junctions in series per string, p strings in parallel, ideality n, total series
    resistance rs (ohm). Saturation current chosen so that V(i_nom) = vf at t_ref."""

    def __init__(self, vf, i_nom, rs, n=2.6, s=1, p=1, t_ref=25.0):
        self.s, self.p, self.n, self.rs = s, p, n, rs
        self.nvt = n * thermal_voltage(t_ref)
        vj = vf - i_nom / 1000.0 * rs
        if vj <= 0:
            raise ValueError("series resistance eats the whole forward voltage")
        self.i0 = (i_nom / p) / math.expm1(vj / (s * self.nvt))

    def voltage(self, i_ma):
        return self.s * self.nvt * math.log1p(i_ma / self.p / self.i0) + i_ma / 1000.0 * self.rs


class Droop:
    """Relative flux against current from the ABC model: I ~ A n + n^2 + A n^3, light ~ n^2
    (carrier density n scaled so that the efficiency peak lies at n = 1). The peak sits at
    i_peak; `a` is chosen so that efficiency at i_max is `ratio` times that at i_nom."""

    def __init__(self, i_nom, i_max, ratio, peak_fraction):
        self.i_nom = i_nom
        self.peak_fraction = peak_fraction
        lo, hi = math.log(1e-4), math.log(1e4)
        for _ in range(200):
            mid = (lo + hi) / 2
            self._set(math.exp(mid))
            r = self.eqe(i_max) / self.eqe(i_nom)
            if r > ratio:
                lo = mid  # not enough droop: stronger Auger term
            else:
                hi = mid
        self._set(math.exp((lo + hi) / 2))
        self.norm = self._light(i_nom)

    def _set(self, a):
        self.a = a
        self.scale = self.peak_fraction * self.i_nom / (2 * a + 1)

    def _density(self, i_ma):
        target = i_ma / self.scale
        lo, hi = 0.0, 1.0
        while self.a * hi + hi * hi + self.a * hi ** 3 < target:
            hi *= 2
        for _ in range(100):
            mid = (lo + hi) / 2
            if self.a * mid + mid * mid + self.a * mid ** 3 < target:
                lo = mid
            else:
                hi = mid
        return (lo + hi) / 2

    def _light(self, i_ma):
        return self._density(i_ma) ** 2

    def eqe(self, i_ma):
        return self._light(i_ma) / i_ma

    def relative(self, i_ma):
        """Percent of the flux at the nominal current."""
        if i_ma <= 0:
            return 0.0
        return 100.0 * self._light(i_ma) / self.norm


def flux_temperature(t, tb, a, b):
    """Flux factor, 1 at the binning temperature tb; a is the linear coefficient (1/K), b > 0
    bends the curve down at high temperature (faster loss when hot)."""
    d = t - tb
    return 1.0 - a * d - b * d * d


def gaussian_beam(theta, half_angle, scatter=0.02, floor=0.002):
    """Narrow lensed emitter: Gaussian main lobe, a little scattered Lambertian light and a
    floor of stray light; 1 on the axis."""
    g = math.exp(-math.log(2) * (theta / half_angle) ** 2)
    return (1 - scatter - floor) * g + scatter * math.cos(math.radians(theta)) + floor


def cos_power(theta, half_angle):
    """cos^m pattern with I(half_angle) = 0.5 (m = 1 is Lambertian, 120 degree beam)."""
    m = math.log(0.5) / math.log(math.cos(math.radians(half_angle)))
    c = math.cos(math.radians(theta))
    return max(0.0, c) ** m if theta < 90 else 0.0


def diffused_beam(theta, half_angle, diffuse=0.08):
    """Diffused lens: a cos^m main lobe plus a Lambertian share scattered by the diffuser."""
    return (1 - diffuse) * cos_power(theta, half_angle) + diffuse * max(0.0, math.cos(math.radians(theta)))
