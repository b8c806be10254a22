// The transfer-curve chart: input level across, output level up, both -1..1 in linear amplitude.
'use strict';

(() => {
  const gridColour = getComputedStyle(document.body).getPropertyValue('--bs-secondary-bg').trim();
  const axisTicks = { min: -1, max: 1, stepSize: 0.2 };
  const gridLines = { color: gridColour, zeroLineColor: gridColour };
  const canvas = document.getElementById('transfer-chart');
  document.transferChart = new Chart(canvas.getContext('2d'), {
    type: 'line',
    data: {
      datasets: [{
        data: transferData,
        order: 0,
        borderWidth: 4,
        borderColor: 'rgb(255,67,205)',
        borderJoinStyle: 'round',
        pointRadius: 0,
        fill: false,
        spanGaps: true,
        lineTension: 0.5,
      }],
    },
    options: {
      animation: { duration: 0, easing: 'linear' },
      responsive: true,
      maintainAspectRatio: false,
      legend: { display: false },
      plugins: { filler: { propagate: false } },
      scales: {
        xAxes: [{ type: 'linear', ticks: { ...axisTicks }, gridLines: { ...gridLines } }],
        yAxes: [{ id: 'A', ticks: { ...axisTicks }, gridLines: { ...gridLines } }],
      },
    },
  });
})();
