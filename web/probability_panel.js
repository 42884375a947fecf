// The panel beside the console: once a run has printed its result line, the exact probability
// of what it estimated (or the Poisson approximation, named, or why there is none), the
// estimate's 95% Wilson interval and whether the exact value lies in it, and under them the curve
// of the probability against K for the run's N and Z, drawn as SVG, with the estimate and its
// interval marked. The numbers come from probability.js (web/probability_panel.cpp), in the
// program's own number format; the words and the drawing are here. It reads the transcript and
// never writes to it.
'use strict';

(() => {
  const kResultLine = new RegExp(
      "La frequenza per cui in un insieme di (-?\\d+) elementi, estraendone (-?\\d+) con " +
      "rimessa se ne ottengano almeno (-?\\d+) uguali, e': (-?\\d+) / (-?\\d+) = \\S+\\n");
  const kSvgNamespace = 'http://www.w3.org/2000/svg';
  // The drawing's frame, in pixels of the panel's width, so that its text keeps the page's size.
  const kPlotHeight = 300;
  const kMargin = {left: 64, right: 16, top: 14, bottom: 52};
  const kLeastWidth = 280;
  const kMostWidth = 760;

  const transcript = document.getElementById('transcript');
  const section = document.getElementById('probability');
  let modulePromise = null;
  let shownFor = null;  // the result line the panel shows, or null

  function loadModule() {
    if (modulePromise === null) {
      modulePromise = createProbabilityModule();
    }
    return modulePromise;
  }

  function describe(module, shape) {
    const json = module.ccall('describe_run', 'string',
                              ['number', 'number', 'number', 'number', 'number'],
                              [shape.n, shape.k, shape.z, shape.hits, shape.trials]);
    return JSON.parse(json);
  }

  function element(name, attributes = {}, text = null, namespace = null) {
    const node = namespace ? document.createElementNS(namespace, name)
                           : document.createElement(name);
    for (const [key, value] of Object.entries(attributes)) {
      node.setAttribute(key, String(value));
    }
    if (text !== null) {
      node.textContent = text;
    }
    return node;
  }

  function svgElement(name, attributes = {}, text = null) {
    return element(name, attributes, text, kSvgNamespace);
  }

  const kMethodWords = {
    pigeonhole: 'senza calcoli, per il principio dei cassetti',
    birthday_product: 'con il prodotto del problema del compleanno',
    negligible_miss: '1 meno una quantità sotto 2^-60, che in doppia precisione non conta',
    recurrence: 'con una ricorrenza esatta sui conteggi dei valori',
    levin: 'con il metodo di Levin, che conta i valori come variabili di Poisson',
  };

  // The sentence on the exact value, or on why there is none.
  function valueSentence(shape, result) {
    const what = `La probabilità di almeno ${shape.z} uguali fra ${shape.k} estratti su ` +
        `${shape.n} valori`;
    if (result.method === 'poisson') {
      return `${what} non si calcola esattamente in meno di un secondo. Approssimazione di ` +
          `Poisson (metodo di Chen-Stein): ${result.valueText}, con un errore al più di ` +
          `${result.boundText}.`;
    }
    if (result.method === 'none') {
      return `${what} non si calcola esattamente in meno di un secondo, e l'approssimazione di ` +
          'Poisson qui ha un margine d\'errore troppo ampio: nessun valore da confrontare.';
    }
    let why = kMethodWords[result.method];
    if (result.method === 'pigeonhole') {
      why = shape.z > shape.k ? `senza calcoli: Z = ${shape.z} è più di K = ${shape.k}`
                              : `senza calcoli: con K > N × (Z - 1) un valore esce per forza ` +
                                `${shape.z} volte`;
    }
    return `${what} è esattamente ${result.valueText} (${why}).`;
  }

  function intervalSentences(shape, result) {
    if (!('lowText' in result)) {
      return ['Nessuna prova eseguita: non c\'è una stima da confrontare.'];
    }
    const sentences = [
      `La stima del programma è ${result.estimateText} (${shape.hits} prove su ` +
          `${shape.trials}); il suo intervallo di confidenza al 95% (Wilson) va da ` +
          `${result.lowText} a ${result.highText}.`,
    ];
    if (result.method === 'none') {
      return sentences;
    }
    const inside = result.low <= result.value && result.value <= result.high;
    const which = result.method === 'poisson' ? 'Il valore approssimato' : 'Il valore esatto';
    sentences.push(inside ? `${which} è nell'intervallo.`
                          : `${which} è fuori dall'intervallo: succede in circa un'esecuzione ` +
                            'su venti.');
    return sentences;
  }

  // A tick step of 1, 2 or 5 times a power of ten, giving about `count` ticks up to `end`.
  function tickStep(end, count) {
    const rough = Math.max(end / count, 1);
    const power = Math.pow(10, Math.floor(Math.log10(rough)));
    for (const multiple of [1, 2, 5, 10]) {
      if (multiple * power >= rough) {
        return multiple * power;
      }
    }
    return 10 * power;
  }

  // Where the curve passes one half: at a K, when its points are every K there, or between
  // two of its points.
  function pastHalf(points) {
    const at = points.findIndex((point) => point[1] > 0.5);
    if (at < 0) {
      return '';
    }
    const k = points[at][0];
    if (at > 0 && points[at - 1][0] < k - 1) {
      return ` Supera un mezzo fra K = ${points[at - 1][0]} e K = ${k}.`;
    }
    return ` Supera un mezzo a K = ${k}.`;
  }

  // The stretches of K without a value, as [first, last] of the points there.
  function gaps(curve) {
    const found = [];
    let open = false;
    for (const point of curve) {
      if (point[2] !== 2) {
        open = false;
      } else if (open) {
        found[found.length - 1][1] = point[0];
      } else {
        found.push([point[0], point[0]]);
        open = true;
      }
    }
    return found;
  }

  function curveDescription(shape, result) {
    const points = result.curve.filter((point) => point[2] !== 2);
    let text = `Curva della probabilità di almeno ${shape.z} valori uguali su ${shape.n}, ` +
        `al crescere del numero K di estratti, da 0 a ${result.curveEnd}.`;
    text += pastHalf(points);
    if (points.some((point) => point[2] === 0)) {
      text += ' Il tratto tratteggiato è l\'approssimazione di Poisson.';
    }
    for (const [first, last] of gaps(result.curve)) {
      text += first === last
          ? ` Manca il valore a K = ${first}, troppo lungo da calcolare.`
          : ` Mancano i valori da K = ${first} a K = ${last}, troppo lunghi da calcolare.`;
    }
    if ('lowText' in result) {
      text += shape.k <= result.curveEnd
          ? ` La stima del programma, ${result.estimateText} a K = ${shape.k}, è segnata con ` +
            `il suo intervallo, da ${result.lowText} a ${result.highText}.`
          : ` Il K della prova, ${shape.k}, è oltre la fine del grafico.`;
    }
    return text;
  }

  function drawCurve(shape, result, width) {
    const height = kPlotHeight;
    const plotWidth = width - kMargin.left - kMargin.right;
    const plotHeight = height - kMargin.top - kMargin.bottom;
    const end = Math.max(result.curveEnd, 1);
    const x = (k) => kMargin.left + (k / end) * plotWidth;
    const y = (p) => kMargin.top + (1 - p) * plotHeight;

    const svg = svgElement('svg', {
      viewBox: `0 0 ${width} ${height}`, width, height, role: 'img',
      'aria-labelledby': 'probability-curve-title probability-curve-desc',
      class: 'probability-curve',
    });
    svg.append(svgElement('title', {id: 'probability-curve-title'},
                          `Probabilità di almeno ${shape.z} uguali al crescere di K`));
    svg.append(svgElement('desc', {id: 'probability-curve-desc'}, curveDescription(shape, result)));

    const grid = svgElement('g', {class: 'grid', 'aria-hidden': 'true'});
    for (const p of [0, 0.25, 0.5, 0.75, 1]) {
      grid.append(svgElement('line', {x1: x(0), x2: x(end), y1: y(p), y2: y(p)}));
      grid.append(svgElement('text', {x: kMargin.left - 6, y: y(p) + 4, 'text-anchor': 'end'},
                             String(p)));
    }
    const step = tickStep(end, Math.max(2, Math.floor(plotWidth / 70)));
    for (let k = 0; k <= end; k += step) {
      grid.append(svgElement('line', {x1: x(k), x2: x(k), y1: y(0), y2: y(0) + 5}));
      grid.append(svgElement('text', {x: x(k), y: y(0) + 19, 'text-anchor': 'middle'},
                             String(k)));
    }
    grid.append(svgElement('line', {class: 'axis', x1: x(0), x2: x(end), y1: y(0), y2: y(0)}));
    grid.append(svgElement('line', {class: 'axis', x1: x(0), x2: x(0), y1: y(0), y2: y(1)}));
    grid.append(svgElement('text', {x: x(end / 2), y: height - 8, 'text-anchor': 'middle',
                                    class: 'label'},
                           'K, numero di elementi estratti'));
    grid.append(svgElement('text', {
      x: 0, y: 0, 'text-anchor': 'middle', class: 'label',
      transform: `translate(14 ${kMargin.top + plotHeight / 2}) rotate(-90)`,
    }, `probabilità di almeno ${shape.z} uguali`));
    svg.append(grid);

    // Exact stretches solid, approximated ones dashed; a point with no value breaks the line.
    let exactPath = '';
    let approximatePath = '';
    let previous = null;
    for (const point of result.curve) {
      if (point[2] === 2) {
        previous = null;
        continue;
      }
      const at = `${x(point[0]).toFixed(2)},${y(point[1]).toFixed(2)}`;
      const joined = previous !== null && previous[2] === point[2];
      const piece = (joined ? 'L' : 'M') + at;
      if (point[2] === 1) {
        exactPath += piece;
      } else {
        approximatePath += piece;
      }
      previous = point;
    }
    if (exactPath !== '') {
      svg.append(svgElement('path', {d: exactPath, class: 'exact', 'aria-hidden': 'true'}));
    }
    if (approximatePath !== '') {
      svg.append(svgElement('path', {d: approximatePath, class: 'approximate',
                                     'aria-hidden': 'true'}));
    }

    if ('lowText' in result && shape.k <= end) {
      const mark = svgElement('g', {class: 'estimate', 'aria-hidden': 'true'});
      const cx = x(shape.k);
      mark.append(svgElement('line', {x1: cx, x2: cx, y1: y(result.low), y2: y(result.high)}));
      for (const p of [result.low, result.high]) {
        mark.append(svgElement('line', {x1: cx - 6, x2: cx + 6, y1: y(p), y2: y(p)}));
      }
      mark.append(svgElement('circle', {cx, cy: y(result.estimate), r: 4.5}));
      svg.append(mark);
    }
    return svg;
  }

  function show(shape, result) {
    section.replaceChildren();
    section.append(element('h2', {id: 'probability-title'}, 'Il valore esatto e la stima'));
    if (result.shape === 'outside') {
      section.append(element('p', {},
          'La probabilità esatta si calcola per N maggiore di 0, Z almeno 1 e K non negativo: ' +
          'per questi numeri non c\'è un valore da confrontare.'));
      section.hidden = false;
      return;
    }
    section.append(element('p', {class: 'probability-value'}, valueSentence(shape, result)));
    for (const sentence of intervalSentences(shape, result)) {
      section.append(element('p', {}, sentence));
    }
    section.hidden = false;
    if (result.curve.filter((point) => point[2] !== 2).length < 2) {
      section.append(element('p', {},
          'La curva non si disegna per questi numeri: i suoi valori richiederebbero troppo tempo.'));
      return;
    }
    const figure = element('figure', {class: 'probability-figure'});
    const width = Math.min(kMostWidth, Math.max(kLeastWidth, section.clientWidth));
    figure.append(drawCurve(shape, result, width));
    figure.append(element('figcaption', {},
        `Probabilità esatta di almeno ${shape.z} uguali su ${shape.n} valori, al variare di K` +
        ('lowText' in result ? '; il punto è la stima della prova, la barra il suo intervallo.'
                             : '.')));
    section.append(figure);
  }

  function update() {
    const text = transcript.textContent;
    const match = kResultLine.exec(text);
    if (match === null) {
      if (shownFor !== null) {
        shownFor = null;
        section.hidden = true;
        section.replaceChildren();
      }
      return;
    }
    if (match[0] === shownFor) {
      return;
    }
    shownFor = match[0];
    const [n, k, z, hits, trials] = match.slice(1).map(Number);
    const shape = {n, k, z, hits, trials};
    loadModule().then((module) => {
      if (shownFor === match[0]) {
        show(shape, describe(module, shape));
      }
    });
  }

  new MutationObserver(update).observe(transcript,
                                       {childList: true, characterData: true, subtree: true});
})();
