// Small line and bar charts on a canvas for the statistics pages; no outside scripts.
var VelmorChart = (function () {
  function decode(text) {
    var bytes = atob(text || '');
    var utf8 = decodeURIComponent(Array.prototype.map.call(bytes, function (c) {
      return '%' + ('00' + c.charCodeAt(0).toString(16)).slice(-2);
    }).join(''));
    try { return JSON.parse(utf8); } catch (e) { return []; }
  }

  function canvasIn(id) {
    var box = document.getElementById(id);
    var canvas = box.querySelector('canvas');
    if (!canvas) {
      canvas = document.createElement('canvas');
      box.appendChild(canvas);
    }
    canvas.width = box.clientWidth;
    canvas.height = box.clientHeight;
    return canvas;
  }

  // series: [{name, data, color}], kind 'line' or 'bar'.
  function draw(id, days, series, kind, title) {
    var canvas = canvasIn(id);
    var g = canvas.getContext('2d');
    var w = canvas.width, h = canvas.height;
    var left = 36, right = 10, top = title ? 40 : 24, bottom = 24;
    g.clearRect(0, 0, w, h);
    g.font = '12px sans-serif';
    g.fillStyle = '#333';
    if (title) g.fillText(title, left, 14);
    var top0 = 0;
    series.forEach(function (s) { s.data.forEach(function (v) { top0 = Math.max(top0, Number(v) || 0); }); });
    var yTop = Math.max(5, Math.ceil(top0 / 5) * 5);
    var plotW = w - left - right, plotH = h - top - bottom;
    var n = Math.max(days.length, 1);
    g.strokeStyle = '#ccc';
    for (var i = 0; i <= 5; i++) {
      var y = top + plotH - plotH * i / 5;
      g.beginPath(); g.moveTo(left, y); g.lineTo(left + plotW, y); g.stroke();
      g.fillText(String(Math.round(yTop * i / 5)), 4, y + 4);
    }
    days.forEach(function (d, i) {
      if (n > 16 && i % 3) return;
      g.fillText(String(d), left + plotW * (i + 0.5) / n - 4, h - 6);
    });
    var legendX = left;
    series.forEach(function (s, k) {
      g.fillStyle = s.color;
      g.fillRect(legendX, top - 16, 10, 10);
      g.fillStyle = '#333';
      g.fillText(s.name, legendX + 13, top - 7);
      legendX += 13 + g.measureText(s.name).width + 10;
      g.strokeStyle = s.color;
      g.fillStyle = s.color;
      if (kind === 'bar') {
        var bw = plotW / n / (series.length + 1);
        s.data.forEach(function (v, i) {
          var bh = plotH * (Number(v) || 0) / yTop;
          g.fillRect(left + plotW * i / n + bw * (k + 0.5), top + plotH - bh, bw, bh);
        });
      } else {
        g.beginPath();
        s.data.forEach(function (v, i) {
          var x = left + plotW * (i + 0.5) / n, y = top + plotH - plotH * (Number(v) || 0) / yTop;
          if (i) g.lineTo(x, y); else g.moveTo(x, y);
        });
        g.stroke();
      }
    });
  }

  return { decode: decode, draw: draw };
})();
