// The maps feature's page objects: the native side's scripts make points, routes and search
// results with these and hand them to the callbacks a page registered by object id.
var vexo = this.vexo || {};
vexo.maps = vexo.maps || {};
(function (maps) {
  maps.Point = function (longitude, latitude) {
    this.longitude = longitude;
    this.latitude = latitude;
  };
  maps.Point.prototype.getLng = function () { return this.longitude; };
  maps.Point.prototype.getLat = function () { return this.latitude; };

  maps.Position = function (point) {
    this.point = point;
    this.address = '';
    this.city = '';
    this.name = '';
    this.phone = '';
    this.postcode = '';
  };

  maps.Route = function (startPoint, endPoint, custom) {
    this.startPoint = startPoint;
    this.endPoint = endPoint;
    this.custom = !!custom;
    this._UUID_ = '';
    this.pointCount = 0;
    this.pointList = [];
    this.distance = 0;
    this.routeTip = '';
  };

  maps.__SearchPoiResult__ = function () {
    this.__state__ = 0;
    this.__type__ = 0;
    this.totalNumber = 0;
    this.currentNumber = 0;
    this.pageNumber = 0;
    this.pageIndex = 0;
    this.poiList = [];
  };

  maps.__SearchRouteResult__ = function () {
    this.__state__ = 0;
    this.__type__ = 1;
    this.startPosition = null;
    this.endPosition = null;
    this.routeNumber = 0;
    this.routeList = [];
  };

  // Callbacks by the id of the object (or request) they belong to.
  var callbacks = {};
  maps.__bridge__ = {
    on: function (id, callback) { callbacks[id] = callback; },
    off: function (id) { delete callbacks[id]; },
    execCallback: function (id, args) {
      var callback = callbacks[id];
      if (callback) callback(args, id);
    }
  };
})(vexo.maps);
