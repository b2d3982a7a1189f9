// The sample's native page with the map component: clustering markers, a polyline, a circle
// and a locate control; it prints every event the map raises. Load it into a native-engine
// page: {"nativePage": "w1"} then {"page": "w1", "load": "_www/js/map-page.js"}.
(function (g) {
  var page = __vexoNativePage;
  function log(name) {
    return function (p) { console.log(name + ' ' + JSON.stringify(p.detail)); };
  }
  var events = {};
  ['tap', 'markertap', 'controltap', 'callouttap', 'updated', 'regionchange', 'poitap', 'labeltap',
   'userlocationchange', 'anchorpointtap'].forEach(function (n) { events[n] = log(n); });
  var markers = [
    {id: 1, latitude: 30.6400, longitude: 104.0800, title: 'Park', callout: {content: 'West park', display: 'ALWAYS'}},
    {id: 2, latitude: 30.6420, longitude: 104.0860, joinCluster: true, label: {content: 'A'}},
    {id: 3, latitude: 30.6423, longitude: 104.0864, joinCluster: true},
    {id: 4, latitude: 30.6426, longitude: 104.0861, joinCluster: true},
    {id: 5, latitude: 30.6370, longitude: 104.0900, joinCluster: true}
  ];
  page.createElement('map', {
    ref: 'map',
    styles: {left: 0, top: 0, width: 750, height: 1100},
    attributes: {
      latitude: 30.6400, longitude: 104.0850, scale: 15, showCompass: true, enableRotate: true,
      markers: markers,
      polyline: [{points: [{latitude: 30.6360, longitude: 104.0780}, {latitude: 30.6400, longitude: 104.0800},
                           {latitude: 30.6440, longitude: 104.0890}],
                  colorList: ['#e53935', '#43a047'], width: 12, arrowLine: true}],
      circles: [{latitude: 30.6370, longitude: 104.0900, radius: 180, color: '#1e88e5', fillColor: '#1e88e533', strokeWidth: 4}],
      controls: [{id: 9, clickable: true, iconPath: 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAhklEQVR42u2X2w3AIAhFncQRO3E3cAj6b6wKeOW2kYRfz4kvIKWvhYiUXoZAoTJWuFuit2i+bmnlMhENVCOzDe6SWAV/k9gKV0mg4NMSSHhLgkvAsv11uI7BC7dKmARGcQT+LwC/hCHP8PyEFMUovBxTNCQULVl4U0rRllMMJjSjGcVwiowH2Iyd3aXO8y8AAAAASUVORK5CYII=', position: {left: 640, top: 960, width: 80, height: 80}}]
    },
    events: events
  });
  page.callComponentMethod('map', 'initMarkerCluster', {gridSize: 60}, function (r) { console.log('cluster ' + r.type); });
  page.callComponentMethod('map', 'on', 'markerClusterClick', function (c, keep) {
    console.log('cluster click ' + JSON.stringify(c.markerIds) + ' ' + keep);
  });
  g.mapPage = {
    move: function () {
      page.callComponentMethod('map', 'translateMarker', {markerId: 1, destination: {latitude: 30.6410, longitude: 104.0830},
                                                         duration: 500, rotate: 45},
                               function (r, keep) { console.log('translateMarker ' + r.type + ' ' + keep); });
    },
    where: function () {
      page.callComponentMethod('map', 'getCenterLocation', function (r) { console.log('centre ' + JSON.stringify(r.data)); });
      page.callComponentMethod('map', 'getScale', function (r) { console.log('scale ' + JSON.stringify(r.data)); });
    }
  };
})(this);
